#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "screens/invoice_letter_context.h"
#include "services/invoice_design_config.h"
#include "widgets/resizable_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kassolto {

// Edits a letterhead design; nothing is written until the caller saves what buildCurrent()
// returns after "Design dauerhaft speichern".
class InvoiceDesignDialog : public ResizableDialog {
    Q_OBJECT
  public:
    struct Preset {
        const char* hex;
        const char* name;
    };
    static const QList<Preset>& presets();

    InvoiceDesignDialog(QWidget* parent, const InvoiceDesignConfig& design,
                        std::function<void(const InvoiceDesignConfig&)> onSamplePreview);

    // The working values: colour, logo and switches as they are, the six texts trimmed.
    InvoiceDesignConfig buildCurrent() const;

  private:
    struct Parts {
        QWidget* content = nullptr;
        QList<QPushButton*> presetChips;
        QList<QPushButton*> switchChips;
        QLabel* logoName = nullptr;
        QToolButton* removeLogo = nullptr;
        QPushButton* chooseLogo = nullptr;
        QComboBox* logoPosition = nullptr;
        QLineEdit* phone = nullptr;
        QLineEdit* email = nullptr;
        QLineEdit* website = nullptr;
        QLineEdit* bankName = nullptr;
        QPlainTextEdit* intro = nullptr;
        QPlainTextEdit* closing = nullptr;
        QPushButton* sample = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* save = nullptr;
    };
    InvoiceDesignDialog(QWidget* parent, const InvoiceDesignConfig& design, const Parts& parts,
                        std::function<void(const InvoiceDesignConfig&)> onSamplePreview);
    static Parts buildParts(const InvoiceDesignConfig& design);
    void chooseAccent(const QString& hex);
    void chooseLogo();
    void setLogoPath(const QString& path);
    void refresh();

    QString m_accentHex;
    QString m_logoPath;
    bool m_logoOnLeft;
    bool m_showServiceDate;
    bool m_showTaxColumn;
    bool m_showPaymentStatusBox;
    bool m_showZebraRows;
    std::function<void(const InvoiceDesignConfig&)> m_onSamplePreview;

    QList<QPushButton*> m_presetChips;
    QList<QPushButton*> m_switchChips;
    QLabel* m_logoName = nullptr;
    QToolButton* m_removeLogo = nullptr;
    QComboBox* m_logoPosition = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_website = nullptr;
    QLineEdit* m_bankName = nullptr;
    QPlainTextEdit* m_intro = nullptr;
    QPlainTextEdit* m_closing = nullptr;
};

// Writes the sample letter for `design` (the newest document, or the sample invoice) into a new
// "veltra_preview_…" folder and opens it. Returns the file's path; throws on failure.
QString openSamplePdfPreview(QWidget* messageTarget, const InvoiceLetterContext& context,
                             const InvoiceDesignConfig& design);

// The button "Rechnungs-Design & Briefpapier": the design dialog, and on confirmation the saved
// design (after "Rechnungs-Design & Briefpapier gespeichert." in `parent`'s bar). A failed save
// shows its text in the red bar and gives nothing.
std::optional<InvoiceDesignConfig> openDesignSettingsDialog(QWidget* parent,
                                                            const InvoiceLetterContext& context);

}  // namespace kassolto
