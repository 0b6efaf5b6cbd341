#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace kassolto {

class ImportExportScreen;

// The mass CSV import: file, mapping, default postings, preview and the import itself, which
// books every row in one transaction on a worker thread.
class ImportExportCsvTab : public QWidget {
    Q_OBJECT
  public:
    explicit ImportExportCsvTab(ImportExportScreen& screen);
    void refresh();

    void pickCsvFile();
    // Reads the file into the state; an unreadable file changes nothing and says so.
    void parseCsvFile(const QString& path, std::optional<QString> forcedDelimiter = std::nullopt);
    void executeImport();
    void saveCurrentTemplate();
    void applyTemplate(const QString& name);

    // Tests: answers the template-name dialog (nothing = cancelled).
    void setTemplateNamePrompt(std::function<std::optional<QString>(const QString&)> prompt) {
        m_prompt = std::move(prompt);
    }

  private:
    QComboBox* mappingDropdown(const QString& label, int* field, const QString& objectName);
    void refreshMapping();
    std::optional<QString> askTemplateName(const QString& initial);

    ImportExportScreen& m_screen;
    bool m_refreshing = false;
    std::function<std::optional<QString>(const QString&)> m_prompt;

    QComboBox* m_templateBox = nullptr;
    QLabel* m_templateLabel = nullptr;
    QLabel* m_fileStatus = nullptr;
    QComboBox* m_delimiterBox = nullptr;
    QCheckBox* m_headerChip = nullptr;
    QFrame* m_mappingCard = nullptr;
    QFrame* m_previewCard = nullptr;
    std::vector<std::pair<QComboBox*, int*>> m_mappingBoxes;
    QComboBox* m_modeBox = nullptr;
    QComboBox* m_channelBox = nullptr;
    QComboBox* m_incomeBox = nullptr;
    QComboBox* m_expenseBox = nullptr;
    QPushButton* m_importButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableWidget* m_preview = nullptr;
};

}  // namespace kassolto
