// Qt's own dialogs and menus speak German, as the program's own texts do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include "main/kassolto_app.h"
#include "widgets/platform_services.h"

namespace kassolto {
namespace {

// The German translation for the length of one test; the other tests see Qt's defaults.
class QtTranslationsTest : public ::testing::Test {
  protected:
    QtTranslationsTest()
        : m_translator(KassoltoApp::installQtTranslations(*static_cast<QApplication*>(qApp))) {}
    // The translator is installed on the application that all tests share, so it has to be taken
    // out again here. The QPointer turns null if the translator was destroyed elsewhere, and
    // deleting null does nothing.
    ~QtTranslationsTest() override {
        if (m_translator) QCoreApplication::removeTranslator(m_translator);
        delete m_translator.data();
    }

    // Every text a user reads in the widget: its title, labels, buttons and field hints.
    static QStringList shownTexts(QWidget* root) {
        // findChildren() searches all levels and includes hidden children. Empty texts, such as
        // those of buttons with only an icon, are dropped so that the size of the list counts real
        // texts.
        QStringList texts{root->windowTitle()};
        for (auto* label : root->findChildren<QLabel*>()) texts << label->text();
        for (auto* button : root->findChildren<QAbstractButton*>()) texts << button->text();
        for (auto* action : root->findChildren<QAction*>()) texts << action->text();
        texts.removeAll(QString());
        return texts;
    }

    static void expectNoEnglish(const QStringList& texts) {
        // The search is case-sensitive and also matches inside words: "Open" finds "&Open" and
        // "Open File", but "List" would find the German "Liste" as well. A new entry must not
        // occur within a correct German text.
        for (const char* english : {"Cancel", "Choose", "Look in", "File name", "Directory",
                                    "Find", "Open", "Save", "Undo", "Copy", "Paste", "Select All",
                                    "Delete", "Back", "Forward", "Parent", "Detail", "List"}) {
            for (const QString& text : texts) {
                EXPECT_FALSE(text.contains(QString::fromLatin1(english))) << text.toStdString();
            }
        }
    }

    QPointer<QTranslator> m_translator;
};

TEST_F(QtTranslationsTest, TheFolderDialogIsGermanWithTheProgramsTitle) {
    ASSERT_NE(m_translator, nullptr) << "the built-in translation did not load";
    PlatformServices::install(nullptr);
    QStringList texts;
    QString title;
    // chooseFolder() blocks until its dialog closes, so the timer is queued first and fires inside
    // the dialog's own event loop. It copies the texts while the dialog exists and then rejects
    // it; without that the test would hang.
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        texts = shownTexts(dialog);
        dialog->reject();
    });
    // A rejected dialog counts as no choice.
    EXPECT_EQ(PlatformServices::current().chooseFolder(nullptr, QString()), std::nullopt);
    EXPECT_EQ(title, QStringLiteral("Ordner wählen"));
    // Guards the check below, which would pass on an empty list.
    EXPECT_GE(texts.size(), 3);
    expectNoEnglish(texts);
}

TEST_F(QtTranslationsTest, ATextFieldsContextMenuIsGerman) {
    ASSERT_NE(m_translator, nullptr);
    QLineEdit edit(QStringLiteral("Miete Büro"));
    // The caller owns the menu that createStandardContextMenu() returns.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // Qt puts the shortcut after a tab, so "&Rückgängig\tStrg+Z" is cut to "&Rückgängig". The
        // ampersand marks the access key and stays.
        if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);
    }
    ASSERT_GE(texts.size(), 5);
    EXPECT_TRUE(texts.contains(QStringLiteral("&Rückgängig"))) << texts.join(u'|').toStdString();
    expectNoEnglish(texts);
}

}  // namespace
}  // namespace kassolto
