#pragma once

#include <QWidget>

class QLabel;

namespace kassolto {

class ImportExportScreen;

// The export centre: DATEV booking batch, ELSTER hand-over values, journal CSV and the
// XRechnung hint, as four cards.
class ImportExportExportTab : public QWidget {
    Q_OBJECT
  public:
    explicit ImportExportExportTab(ImportExportScreen& screen);
    void refresh();

    void exportDatevCsv();
    void exportElsterUstvaCsv();
    void exportFullJournalCsv();

  private:
    // Asks for the path, writes atomically, reports either outcome.
    void saveExport(const QString& title, const QString& proposedName, const QByteArray& bytes,
                    const QString& successPrefix);

    ImportExportScreen& m_screen;
    QLabel* m_datevDescription = nullptr;
};

}  // namespace kassolto
