#pragma once

#include <QString>
#include <QStringList>

#include "models/invoice_record.h"
#include "screens/invoice_letter_context.h"
#include "widgets/resizable_dialog.h"

class QLabel;
class QTextEdit;

namespace kassolto {

class StatusChip;

// Shows a document's XRechnung XML with the result of the minimal check and the gaps that
// recipients' validators would reject; copies it or saves it as "<number>_XRechnung.xml".
class XRechnungViewDialog : public ResizableDialog {
    Q_OBJECT
  public:
    XRechnungViewDialog(QWidget* parent, const InvoiceRecord& document, QString xml,
                        const QStringList& problems);

    const QString& xml() const { return m_xml; }
    StatusChip* chip() const { return m_chip; }
    QStringList gapLines() const;
    QString suggestedFileName() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Parts {
        QWidget* content = nullptr;
        StatusChip* chip = nullptr;
        QPushButton* copy = nullptr;
        QPushButton* exportXml = nullptr;
        QPushButton* close = nullptr;
        QTextEdit* box = nullptr;
        QList<QLabel*> gaps;
    };
    static Parts buildParts(const QString& xml, const QStringList& problems);
    XRechnungViewDialog(QWidget* parent, const InvoiceRecord& document, QString xml, Parts parts);

    void copyXml();
    void exportXml();

    InvoiceRecord m_document;
    QString m_xml;
    StatusChip* m_chip = nullptr;
    QTextEdit* m_box = nullptr;
    QList<QLabel*> m_gapLabels;
};

// The row action "XRechnung 3.0 XML prüfen & exportieren": the stored XML, or for a document
// without one a freshly generated text that is not stored. Failures show in the red bar of
// `parent`'s window.
void showAndExportXRechnungDialog(QWidget* parent, const InvoiceLetterContext& context,
                                  const InvoiceRecord& document);

}  // namespace kassolto
