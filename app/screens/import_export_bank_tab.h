#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kassolto {

class ImportExportScreen;

// The bank statement tab: loads a statement, proposes the open invoice each row settles,
// lets the user change it, and books the selected rows in one transaction.
class ImportExportBankTab : public QWidget {
    Q_OBJECT
  public:
    explicit ImportExportBankTab(ImportExportScreen& screen);
    void refresh();

    void pickBankCsvFile();
    // Reads the statement into the rows; an unreadable file changes nothing and says so.
    void parseBankCsv(const QString& path);
    void bookSelectedBankRows();

    // Tests: a row's invoice choice (nothing = direct booking) and counter account.
    void chooseInvoice(int row, std::optional<qint64> invoiceId);
    void chooseCounterAccount(int row, const QString& accountNumber);

  private:
    // keepPosition false: a new statement starts at its first row.
    void rebuildRows(bool keepPosition = true);
    void refreshCounts();
    QWidget* rowWidget(int index);
    QString moneyAccount() const;
    void applyRestorePosition();

    ImportExportScreen& m_screen;
    std::vector<int> m_bookingRows;  // indices being booked

    QPushButton* m_loadButton = nullptr;
    QComboBox* m_channelBox = nullptr;
    QLabel* m_fileLine = nullptr;
    QPushButton* m_bookButton = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_noneButton = nullptr;
    QScrollArea* m_rowsScroll = nullptr;
    std::optional<QPoint> m_restorePosition;  // where the rows were before they were rebuilt
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_emptyHint = nullptr;
};

}  // namespace kassolto
