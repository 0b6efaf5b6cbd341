/*
 * Replaces dialogs, the opening of files and addresses, and the clipboard in tests, so none of
 * them touches the desktop. A test creates the scoped object, queues the answers it needs, runs
 * the code under test and then reads the recorded calls through the same object.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/platform_services.h"

namespace kassolto::test {

// Answers file and folder dialogs with queued paths (nothing once the queue is empty, like a
// cancel) and records every call.
class FakePlatformServices final : public PlatformServices {
  public:
    struct DialogCall {
        QString kind;  // "open", "save", "folder"
        QString title;
        QString proposedName;
        QStringList extensions;
    };

    // Each kind of dialog has its own queue, answered from the front. A nullopt entry is a cancel
    // at that point: nullopt followed by a path cancels the first dialog and answers the second.
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    // Shared by openLocalFile() and openWebAddress(). When it is false, the attempt is still
    // recorded.
    bool openResult = true;

    std::vector<DialogCall> dialogs;
    QStringList openedFiles;
    std::vector<QUrl> openedAddresses;
    QStringList clipboard;

    std::optional<QString> openFile(QWidget*, const QString& title,
                                    const QStringList& extensions) override {
        // Recorded before the answer is taken, so a cancelled dialog appears in the list too.
        dialogs.push_back({QStringLiteral("open"), title, QString(), extensions});
        return next(openAnswers);
    }
    std::optional<QString> saveFile(QWidget*, const QString& title, const QString& proposedName,
                                    const QStringList& extensions) override {
        dialogs.push_back({QStringLiteral("save"), title, proposedName, extensions});
        return next(saveAnswers);
    }
    std::optional<QString> chooseFolder(QWidget*, const QString& title) override {
        dialogs.push_back({QStringLiteral("folder"), title, QString(), {}});
        return next(folderAnswers);
    }
    bool openLocalFile(const QString& path) override {
        openedFiles << path;
        return openResult;
    }
    bool openWebAddress(const QUrl& url) override {
        openedAddresses.push_back(url);
        return openResult;
    }
    void copyToClipboard(const QString& text) override { clipboard << text; }

  private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty()) return std::nullopt;
        const bool chosen = answers.front().has_value();
        // Copied before pop_front() destroys the entry. A queued empty path counts as chosen and
        // is returned as such, unlike nullopt.
        const QString path = answers.front().value_or(QString());
        answers.pop_front();
        if (!chosen) return std::nullopt;
        return path;
    }
};

// Installs a fake for the life of a test and restores the real services afterwards.
class ScopedFakePlatformServices {
  public:
    ScopedFakePlatformServices() {
        auto fake = std::make_unique<FakePlatformServices>();
        // Taken before the move, which leaves the unique_ptr empty. From then on the installed
        // services own the fake.
        m_fake = fake.get();
        PlatformServices::install(std::move(fake));
    }
    ~ScopedFakePlatformServices() { PlatformServices::install(nullptr); }
    // A copy would uninstall the fake in its own destructor while the first object is still in
    // use.
    ScopedFakePlatformServices(const ScopedFakePlatformServices&) = delete;
    ScopedFakePlatformServices& operator=(const ScopedFakePlatformServices&) = delete;

    FakePlatformServices& operator*() const { return *m_fake; }
    FakePlatformServices* operator->() const { return m_fake; }

  private:
    // Not owned; used only while the fake is installed.
    FakePlatformServices* m_fake;
};

}  // namespace kassolto::test
