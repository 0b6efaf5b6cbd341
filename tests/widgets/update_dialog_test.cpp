/*
 * Shows the update dialog and checks its texts, its buttons and which download addresses reach the
 * browser. A recording implementation of the platform services is installed for each test, so
 * nothing is really opened and the addresses can be read back. Most tests hold the dialog
 * themselves and click in it directly; the last one calls the blocking function and clicks from a
 * timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "services/update_checker.h"
#include "widgets/platform_services.h"
#include "widgets/update_dialog.h"

namespace kassolto {
namespace {

// Records the addresses handed to the browser and whether the dialog was still showing then.
class RecordingPlatform final : public PlatformServices {
  public:
    // The file and folder choosers answer like a cancel; this recorder only serves the web address
    // call.
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&,
                                    const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(QWidget*, const QString&) override { return std::nullopt; }
    bool openLocalFile(const QString&) override { return false; }
    bool openWebAddress(const QUrl& url) override {
        opened.push_back(url);
        // Taken at the moment of the call, because afterwards the dialog is closed either way and
        // the order could not be seen any more.
        dialogVisibleAtOpen = watched && watched->isVisible();
        return false;  // a failed open must go unnoticed
    }
    void copyToClipboard(const QString&) override {}

    std::vector<QUrl> opened;
    // Set by the test to the dialog under observation. It becomes null if the dialog is destroyed,
    // which then counts as not visible.
    QPointer<QWidget> watched;
    bool dialogVisibleAtOpen = false;
};

class UpdateDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto platform = std::make_unique<RecordingPlatform>();
        // Ownership moves to the installed services below, so this raw pointer is the test's only
        // access to the recorder.
        m_platform = platform.get();
        PlatformServices::install(std::move(platform));
    }
    // Takes the recorder out again, so later tests do not call into it. m_platform must not be
    // used after this.
    void TearDown() override { PlatformServices::install(nullptr); }

    RecordingPlatform& platform() { return *m_platform; }

    // The dialog has no parent and belongs to the caller, so its visibility and result can still
    // be read after it has closed.
    std::unique_ptr<QDialog> showDialog(const UpdateInfo& info) {
        std::unique_ptr<QDialog> dialog(createUpdateDialog(nullptr, info));
        m_platform->watched = dialog.get();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Finds a button by its visible label, so a changed text makes the lookup return null.
    static QPushButton* button(QDialog& dialog, const QString& text) {
        for (auto* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    static std::vector<QString> labelTexts(QDialog& dialog) {
        std::vector<QString> texts;
        for (auto* label : dialog.findChildren<QLabel*>()) texts.push_back(label->text());
        return texts;
    }

  private:
    RecordingPlatform* m_platform = nullptr;
};

bool contains(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(UpdateDialogTest, ShowsVersionBodyAndNotesAsPlainText) {
    struct Case {
        QString notes;
        bool notesBlock;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("<b>Neu</b>: <img src=x> & mehr\nZweite Zeile"), true},
        {QString(), false},
    };
    for (const auto& c : cases) {
        // The version carries tags as well, since both version and notes come from outside and
        // must appear character by character.
        const UpdateInfo info{QStringLiteral("1.2.<i>0</i>"), QStringLiteral("https://dl.example"),
                              c.notes};
        auto dialog = showDialog(info);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Update verfügbar (v1.2.<i>0</i>)"));

        const auto texts = labelTexts(*dialog);
        EXPECT_TRUE(
            contains(texts, QStringLiteral("Es steht eine neue Version von Kassolto bereit.")));
        EXPECT_EQ(contains(texts, QStringLiteral("Änderungen:")), c.notesBlock);
        if (c.notesBlock) {
            // The label must hold the unchanged notes, with tags, ampersand and line break.
            EXPECT_TRUE(contains(texts, c.notes));
            auto* heading = dialog->findChild<QLabel*>(QStringLiteral("updateNotesHeading"));
            ASSERT_NE(heading, nullptr);
            EXPECT_TRUE(heading->font().bold());
        }
        for (auto* label : dialog->findChildren<QLabel*>()) {
            // A label's default format guesses whether its text is HTML, so the text comparison
            // alone would not prove that the tags are shown as written.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        ASSERT_NE(button(*dialog, QStringLiteral("Später")), nullptr);
        ASSERT_NE(button(*dialog, QStringLiteral("Download öffnen")), nullptr);
    }
}

TEST_F(UpdateDialogTest, DownloadOpensOnlyWebAddressesAfterClosing) {
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("https://dl.example/kassolto-1.1.exe"), true},
        {QStringLiteral("http://dl.example/kassolto"), true},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("ftp://dl.example/k.exe"), false},
        {QStringLiteral("kassolto.exe"), false},
        {QStringLiteral("https://"), false},
    };
    for (const auto& [address, opens] : cases) {
        // The recorder is shared by the cases, so an address from the case before would otherwise
        // be counted here.
        platform().opened.clear();
        auto dialog = showDialog({QStringLiteral("1.1"), address, QString()});
        QTest::mouseClick(button(*dialog, QStringLiteral("Download öffnen")), Qt::LeftButton);

        // The dialog closes as accepted even when the address is refused; the user gets no other
        // sign.
        EXPECT_FALSE(dialog->isVisible()) << address.toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        if (opens) {
            ASSERT_EQ(platform().opened.size(), 1u) << address.toStdString();
            EXPECT_EQ(platform().opened.front(), QUrl(address));
            EXPECT_FALSE(platform().dialogVisibleAtOpen) << "opened before the dialog closed";
        } else {
            EXPECT_TRUE(platform().opened.empty()) << address.toStdString();
        }
    }
}

TEST_F(UpdateDialogTest, LaterAndEscapeCloseWithoutOpening) {
    // Both ways out are run with an address that would be opened, so an empty list proves that
    // closing alone starts nothing.
    for (const bool escape : {false, true}) {
        auto dialog = showDialog({QStringLiteral("1.1"), QStringLiteral("https://dl.example"),
                                  QStringLiteral("Notizen")});
        if (escape) {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(button(*dialog, QStringLiteral("Später")), Qt::LeftButton);
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(platform().opened.empty());
    }
}

TEST_F(UpdateDialogTest, ShowUpdateDialogReturnsWhenClosed) {
    QWidget window;
    window.show();
    bool clicked = false;
    // Queued before the blocking call below and run by that call's event loop, when the dialog is
    // the active modal widget. With `window` as context, the timer is dropped if the window goes
    // first.
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        platform().watched = dialog;
        // Tells a real click from a run in which the lookup found no dialog and returned early.
        clicked = true;
        QTest::mouseClick(button(*dialog, QStringLiteral("Download öffnen")), Qt::LeftButton);
    });
    // A failsafe so a missing dialog cannot hang the run.
    QTimer::singleShot(5000, &window, [] {
        if (auto* w = QApplication::activeModalWidget()) w->close();
    });
    // Returns only after the dialog has closed, so the address is already recorded when the checks
    // below run.
    showUpdateDialog(
        &window, {QStringLiteral("2.0"), QStringLiteral("https://dl.example/k"), QString()});

    EXPECT_TRUE(clicked);
    ASSERT_EQ(platform().opened.size(), 1u);
    EXPECT_EQ(platform().opened.front(), QUrl(QStringLiteral("https://dl.example/k")));
    // The function creates the dialog itself, so it also has to be gone from the window's children
    // on return.
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty()) << "dialog left behind";
}

}  // namespace
}  // namespace kassolto
