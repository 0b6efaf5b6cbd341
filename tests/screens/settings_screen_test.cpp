/*
 * Drives the settings screen in a real window over a temporary database and checks what ends up in
 * the company settings, in the extras JSON file, in the audit log and on screen. open() creates
 * the screen from arguments built out of the stored data, so a test that needs other stored values
 * saves them first. The extras are loaded later, in an event loop pass, and tests can hold that
 * pass back to look at the time before it. The reload callback only counts, so after a save the
 * screen keeps its old arguments until a test applies new ones.
 */
#include "screens/settings_screen.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "screens/custom_account_dialog.h"
#include "services/company_profile_extras.h"
#include "support/test_support.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

// These names serve both as object names and as the text typed into the field, so each input gets
// a value of its own and two swapped fields would show.
const char* const kSettingsInputs[] = {"companyCtrl", "ownerCtrl", "streetCtrl", "zipCtrl",
                                       "cityCtrl",    "taxCtrl",   "vatCtrl",    "leitwegCtrl",
                                       "ibanCtrl",    "bicCtrl"};
const char* const kExtrasInputs[] = {"bankNameCtrl", "phoneCtrl", "emailCtrl", "websiteCtrl",
                                     "footerLineCtrl"};

class SettingsScreenTest : public ::testing::Test {
  protected:
    SettingsScreenTest()
        : m_clock(std::make_shared<FixedClock>(fixedNow())),
          m_db(std::make_unique<DatabaseHelper>(m_root.path(), m_clock)) {
        m_db->database();
    }
    // The screen goes with the window while the database it points to still exists.
    ~SettingsScreenTest() override { m_window.reset(); }

    DatabaseHelper& db() { return *m_db; }

    // The arguments as the main window hands them over after a load.
    SectionArgs loadedArgs() {
        // Each call makes new settings and account objects. That matters because the screen
        // refills its inputs when the settings object is a different one.
        SectionArgs args;
        args.db = m_db.get();
        args.fiscalYear = 2025;
        args.settings = std::make_shared<const CompanySettings>(db().getCompanySettings());
        args.accounts = std::make_shared<const std::vector<AccountItem>>(
            db().getAccounts(args.settings->chartOfAccounts));
        args.onDataChanged = [this] { ++m_reloads; };
        return args;
    }

    SettingsScreen& open(bool waitForExtras = true) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        auto* layout = new QVBoxLayout(m_window.get());
        m_screen = new SettingsScreen(loadedArgs(), m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        // The extras load is still queued when the screen is shown, and this pass runs it. With
        // false it stays queued until a test processes events itself.
        if (waitForExtras) QCoreApplication::processEvents();
        return *m_screen;
    }

    QLineEdit* input(const char* name) {
        return m_screen->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    template <typename T>
    T* child(const char* name) {
        return m_screen->findChild<T*>(QString::fromLatin1(name));
    }
    void type(const char* name, const QString& text) {
        QLineEdit* edit = input(name);
        // On a missing input only this helper returns; the calling test goes on.
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        // Typed where QTest can type it (printable ASCII), set otherwise.
        const bool typable = std::all_of(text.begin(), text.end(), [](QChar c) {
            // A tab lies below 0x20, so "\tphoneCtrl  " is not typed key by key but set as a
            // whole.
            return c.unicode() >= 0x20 && c.unicode() < 0x7F;
        });
        if (typable) {
            QTest::keyClicks(edit, text);
        } else {
            edit->setText(text);
        }
    }
    void save() { QTest::mouseClick(child<QPushButton>("saveSettingsButton"), Qt::LeftButton); }
    // Finds the row by the stored value behind it, such as SKR04, not by the label shown.
    void choose(const char* selector, const QString& value) {
        auto* combo = child<QComboBox>(selector);
        const int row = combo->findData(value);
        ASSERT_GE(row, 0);
        combo->setCurrentIndex(row);
        // Qt sends activated only when a user picks a row, not for setCurrentIndex, so the signal
        // is emitted by hand for a screen that listens to it.
        emit combo->activated(row);
    }

    QString extrasPath() {
        return QDir(db().getAppDataDirectoryPath())
            .filePath(QStringLiteral("company_profile_extras.json"));
    }
    void writeExtras(const QByteArray& bytes) {
        QFile file(extrasPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // An unreadable file gives a null value, while malformed content makes the parser throw and
    // fails the test.
    nlohmann::ordered_json readExtras() {
        QFile file(extrasPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return nlohmann::ordered_json::parse(file.readAll().toStdString());
    }

    QString lastAudit(const char* column) {
        const std::vector<Row> rows = queryRows(
            db().database(), QStringLiteral("SELECT %1 FROM audit_log ORDER BY id DESC LIMIT 1")
                                 .arg(QLatin1String(column)));
        // One column is selected, so the first entry of the row is the wanted value; an empty log
        // gives an empty text.
        return rows.empty() ? QString() : rows.front().entries().front().second.toString();
    }

    QString barText() { return MessageBar::currentText(m_screen); }
    QColor barColor() { return MessageBar::currentColor(m_screen); }

    int m_reloads = 0;
    SettingsScreen* m_screen = nullptr;

  private:
    // m_root and m_clock stand before m_db because the helper is built from them, and m_window
    // stands last so that it is destroyed first.
    QTemporaryDir m_root;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(SettingsScreenTest, SaveStoresAllFifteenTextsTrimmedWithCountryDe) {
    CompanySettings stored = db().getCompanySettings();
    // A country other than DE is stored beforehand, so the DE found after saving must come from
    // the save.
    stored.country = QStringLiteral("AT");
    db().saveCompanySettings(stored);
    open();

    // The surrounding blanks have to go: "  companyCtrl " is stored as "companyCtrl".
    for (const char* name : kSettingsInputs)
        type(name, QStringLiteral("  %1 ").arg(QLatin1String(name)));
    for (const char* name : kExtrasInputs)
        type(name, QStringLiteral("\t%1  ").arg(QLatin1String(name)));
    // A VAT id is also upper-cased and loses its inner blanks.
    type("vatCtrl", QStringLiteral(" de 123 456\t789 "));
    save();

    const CompanySettings saved = db().getCompanySettings();
    EXPECT_EQ(saved.companyName, QStringLiteral("companyCtrl"));
    EXPECT_EQ(saved.ownerName, QStringLiteral("ownerCtrl"));
    EXPECT_EQ(saved.street, QStringLiteral("streetCtrl"));
    EXPECT_EQ(saved.zipCode, QStringLiteral("zipCtrl"));
    EXPECT_EQ(saved.city, QStringLiteral("cityCtrl"));
    EXPECT_EQ(saved.taxNumber, QStringLiteral("taxCtrl"));
    EXPECT_EQ(saved.vatId, QStringLiteral("DE123456789"));
    EXPECT_EQ(saved.leitwegId, QStringLiteral("leitwegCtrl"));
    EXPECT_EQ(saved.iban, QStringLiteral("ibanCtrl"));
    EXPECT_EQ(saved.bic, QStringLiteral("bicCtrl"));
    EXPECT_EQ(saved.country, QStringLiteral("DE"));

    const nlohmann::ordered_json extras = readExtras();
    // The screen edits five of the 14 keys, so the nine others are written along with them.
    EXPECT_EQ(extras.size(), 14u);
    EXPECT_EQ(extras["bankName"], "bankNameCtrl");
    EXPECT_EQ(extras["phone"], "phoneCtrl");
    EXPECT_EQ(extras["email"], "emailCtrl");
    EXPECT_EQ(extras["website"], "websiteCtrl");
    EXPECT_EQ(extras["footerExtraLine"], "footerLineCtrl");
    // The extras inputs keep what was typed.
    EXPECT_EQ(input("phoneCtrl")->text(), QStringLiteral("\tphoneCtrl  "));

    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(barText(), QStringLiteral("Firmeneinstellungen, Bankdaten, Briefkopf- & "
                                        "Steuerparameter gespeichert."));
    EXPECT_EQ(barColor(), QColor::fromRgba(0xFF15803D));
}

TEST_F(SettingsScreenTest, BlankNameAndClearedLockAreStoredAsTheirFallbacks) {
    CompanySettings stored = db().getCompanySettings();
    stored.lockedUntilDate = QStringLiteral("2025-03-31");
    db().saveCompanySettings(stored);
    open();
    auto* lock = child<GermanDatePickerField>("lockDateField");
    ASSERT_NE(lock, nullptr);
    // The stored date is in year-month-day form, while the field shows it as day, month and year.
    EXPECT_EQ(lock->shownText(), QStringLiteral("31.03.2025"));

    // Blanks alone count as no name once trimmed, so the fallback name is stored instead of an
    // empty one.
    type("companyCtrl", QStringLiteral("   "));
    lock->clearAction()->trigger();
    save();
    const CompanySettings saved = db().getCompanySettings();
    EXPECT_EQ(saved.companyName, QStringLiteral("Veltrano Musterbetrieb"));
    EXPECT_EQ(saved.lockedUntilDate, QString());
    EXPECT_EQ(lastAudit("details"),
              QStringLiteral("Firmeneinstellungen aktualisiert (SKR03, EUR, REGEL)."));
}

TEST_F(SettingsScreenTest, ChoicesAreStoredOnlyBySaving) {
    SettingsScreen& screen = open();
    // Counted before the choices, since the line on screen keeps this number until new accounts
    // are handed over.
    const qsizetype skr03Count = db().getAccounts(QStringLiteral("SKR03")).size();
    choose("chartOfAccountsSelector", QStringLiteral("SKR04"));
    choose("accountingMethodSelector", QStringLiteral("BILANZ"));
    choose("taxModeSelector", QStringLiteral("KLEINUNTERNEHMER_19"));

    EXPECT_EQ(child<QPushButton>("addAccountButton")->text(),
              QStringLiteral("Konto zu SKR04 hinzufügen"));
    // The count still counts the stored chart's accounts.
    EXPECT_EQ(child<QLabel>("accountCountLine")->text(),
              QStringLiteral("Aktive Sachkonten in SKR04: %1 Konten").arg(skr03Count));
    // Until the save, the choices live only in the screen: the database still has SKR03 and no
    // reload was asked for.
    EXPECT_EQ(db().getCompanySettings().chartOfAccounts, QStringLiteral("SKR03"));
    EXPECT_EQ(m_reloads, 0);

    save();
    const CompanySettings saved = db().getCompanySettings();
    EXPECT_EQ(saved.chartOfAccounts, QStringLiteral("SKR04"));
    EXPECT_EQ(saved.accountingMethod, QStringLiteral("BILANZ"));
    EXPECT_EQ(saved.taxMode, QStringLiteral("KLEINUNTERNEHMER_19"));
    EXPECT_EQ(screen.chartOfAccounts(), QStringLiteral("SKR04"));
}

TEST_F(SettingsScreenTest, OnlyANewSettingsObjectRefillsTheInputs) {
    SettingsScreen& screen = open();
    type("companyCtrl", QStringLiteral("Ungespeichert GmbH"));
    type("phoneCtrl", QStringLiteral("0221 1"));
    choose("chartOfAccountsSelector", QStringLiteral("SKR04"));

    // A rebuild with the same settings object (a fiscal-year change) refills nothing, even
    // with a new accounts list, which only recounts.
    SectionArgs args = screen.args();
    // The copied arguments still share the same settings object, and it is the identity of that
    // object, not its content, that decides about a refill.
    args.fiscalYear = 2024;
    // Two default items are enough, because only the size of the list reaches the count line.
    args.accounts = std::make_shared<const std::vector<AccountItem>>(2, AccountItem());
    screen.applyArgs(args);
    EXPECT_EQ(input("companyCtrl")->text(), QStringLiteral("Ungespeichert GmbH"));
    EXPECT_EQ(screen.chartOfAccounts(), QStringLiteral("SKR04"));
    EXPECT_EQ(child<QLabel>("accountCountLine")->text(),
              QStringLiteral("Aktive Sachkonten in SKR04: 2 Konten"));

    // A reload hands over a new object with equal content: the stored values come back, the
    // extras inputs keep what was typed.
    args.settings = std::make_shared<const CompanySettings>(*args.settings);
    screen.applyArgs(args);
    EXPECT_EQ(input("companyCtrl")->text(), QStringLiteral("Veltrano Musterbetrieb"));
    EXPECT_EQ(screen.chartOfAccounts(), QStringLiteral("SKR03"));
    // The extras are no part of the settings object, so a new one leaves these inputs alone.
    EXPECT_EQ(input("phoneCtrl")->text(), QStringLiteral("0221 1"));
}

TEST_F(SettingsScreenTest, ExtrasAreFilledOnceTheirLoadHasRun) {
    // The values go in as bank, email, footer line, phone and website, which is not the order of
    // the inputs on screen.
    CompanyProfileExtras extras = CompanyProfileExtras::defaults().copyWith(
        QStringLiteral("Sparkasse"), QStringLiteral("info@example.com"), QStringLiteral("HRB 1"),
        QStringLiteral("0221 123"), QStringLiteral("www.example.com"));
    extras.accentHex = QStringLiteral("#FF0000");
    // The file has to be there before the screen is opened, because the queued load reads it.
    extras.save(db().getAppDataDirectoryPath());

    SettingsScreen& screen = open(false);
    // No event loop pass has run since the screen was built, so the load is still waiting and the
    // inputs are empty.
    EXPECT_FALSE(screen.extrasLoaded());
    EXPECT_EQ(input("phoneCtrl")->text(), QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.extrasLoaded());
    EXPECT_EQ(input("phoneCtrl")->text(), QStringLiteral("0221 123"));
    EXPECT_EQ(input("bankNameCtrl")->text(), QStringLiteral("Sparkasse"));
    EXPECT_EQ(input("emailCtrl")->text(), QStringLiteral("info@example.com"));
    EXPECT_EQ(input("websiteCtrl")->text(), QStringLiteral("www.example.com"));
    EXPECT_EQ(input("footerLineCtrl")->text(), QStringLiteral("HRB 1"));
}

TEST_F(SettingsScreenTest, ASaveBeforeTheLoadKeepsTheDesignValuesOfTheFile) {
    CompanyProfileExtras extras = CompanyProfileExtras::defaults();
    // These design values have no input among the five extras fields, so a save can keep them only
    // by taking them from the file.
    extras.accentHex = QStringLiteral("#FF0000");
    extras.showZebraRows = false;
    extras.phone = QStringLiteral("alt");
    extras.save(db().getAppDataDirectoryPath());

    open(false);
    type("phoneCtrl", QStringLiteral("neu"));
    // Saving does not wait for the queued load. It has to combine the typed phone with the stored
    // file, or the accent colour and the zebra setting would be lost.
    save();
    const nlohmann::ordered_json stored = readExtras();
    EXPECT_EQ(stored["accentHex"], "#FF0000");
    EXPECT_EQ(stored["showZebraRows"], false);
    EXPECT_EQ(stored["phone"], "neu");
    // The late load does not overwrite what the user typed.
    QCoreApplication::processEvents();
    EXPECT_EQ(input("phoneCtrl")->text(), QStringLiteral("neu"));
}

TEST_F(SettingsScreenTest, AMissingFileStaysEmptyAndASaveWritesAFullOne) {
    open();
    for (const char* name : kExtrasInputs) EXPECT_EQ(input(name)->text(), QString()) << name;
    // Loading without a file does not create one; only the save below does.
    EXPECT_FALSE(QFile::exists(extrasPath()));
    save();
    // With all inputs left empty the saved file must match the content of the defaults exactly.
    // The lambda uses EXPECT because ASSERT cannot be used where a value is returned.
    EXPECT_EQ(QString::fromUtf8(CompanyProfileExtras::defaults().toFileContent()), [&] {
        QFile file(extrasPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }());
}

TEST_F(SettingsScreenTest, AFailedSaveShowsWhyAndDoesNotReload) {
    open();
    QDir().mkpath(extrasPath());  // a folder where the file must go
    type("companyCtrl", QStringLiteral("Neu GmbH"));
    save();
    // Only the start is compared, because the rest describes the failed file operation.
    EXPECT_TRUE(barText().startsWith(
        QStringLiteral("Einstellungen konnten nicht gespeichert werden: FileSystemException: ")))
        << barText().toStdString();
    EXPECT_EQ(barColor(), MessageBar::errorColor());
    // Without a completed save the callback must not run, since a reload would replace the typed
    // name with the stored one.
    EXPECT_EQ(m_reloads, 0);
}

TEST_F(SettingsScreenTest, TheAccountDialogStoresInTheUnsavedChart) {
    open();
    choose("chartOfAccountsSelector", QStringLiteral("SKR04"));
    QString title;
    // Queued before the click, because the click does not return while the dialog runs its own
    // event loop; the timer fires inside that loop. Capturing by reference works since the test is
    // still waiting in the click.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CustomAccountDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        title = dialog->windowTitle();
        QTest::keyClicks(dialog->numberInput(), QStringLiteral("499901"));
        QTest::keyClicks(dialog->nameInput(), QStringLiteral("Testkonto"));
        QTest::mouseClick(dialog->storeButton(), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("addAccountButton"), Qt::LeftButton);

    EXPECT_EQ(title, QStringLiteral("Neues Sachkonto in SKR04 anlegen"));
    // The record id joins chart and number, which shows that the account went to the chosen SKR04.
    EXPECT_EQ(lastAudit("record_id"), QStringLiteral("SKR04:499901"));
    EXPECT_EQ(m_reloads, 1);
    // Storing the account does not save the pending chart choice along with it.
    EXPECT_EQ(db().getCompanySettings().chartOfAccounts, QStringLiteral("SKR03"));
}

}  // namespace
}  // namespace kassolto::test

namespace kassolto::test {
namespace {

TEST_F(SettingsScreenTest, ADuplicateAccountKeepsTheDialogOpenAndTellsWhy) {
    open();
    bool stillOpen = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CustomAccountDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        // Number 1200 already exists in the stored chart, SKR03, so storing it must be refused.
        QTest::keyClicks(dialog->numberInput(), QStringLiteral("1200"));
        QTest::keyClicks(dialog->nameInput(), QStringLiteral("Bank"));
        QTest::mouseClick(dialog->storeButton(), Qt::LeftButton);
        // Both values are read while the dialog is still up, before the cancel click closes it.
        stillOpen = dialog->isVisible();
        shown = barText();
        // The dialog has to be closed here, or the click that opened it would never return and the
        // test would hang.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("addAccountButton"), Qt::LeftButton);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shown, QStringLiteral("Konto 1200 ist in SKR03 bereits vorhanden."));
    EXPECT_EQ(m_reloads, 0);
}

TEST_F(SettingsScreenTest, TheSelectorsStandInOneRowFrom1060PixelsOn) {
    open();
    auto* grid = child<QWidget>("selectorGrid");
    ASSERT_NE(grid, nullptr);
    // Listed in reading order, which the expected column and row rely on. The three combo boxes
    // sit inside their cells, so their parents are measured; the date field is a cell itself.
    const QList<QWidget*> cells = {child<QComboBox>("chartOfAccountsSelector")->parentWidget(),
                                   child<QComboBox>("accountingMethodSelector")->parentWidget(),
                                   child<QComboBox>("taxModeSelector")->parentWidget(),
                                   child<QWidget>("lockDateField")};
    struct Case {
        int width;
        bool oneRow;
    };
    // Tests both sides of the limit: 1060 still gives one row of four cells, 1059 gives two rows
    // of two.
    for (const Case& c :
         {Case{1060, true}, Case{1400, true}, Case{1059, false}, Case{700, false}}) {
        SCOPED_TRACE(c.width);
        grid->resize(c.width, grid->heightForWidth(c.width));
        // Gaps are 12 pixels wide, three of them in one row and one in two columns. A width of
        // 1060 gives (1060 - 36) / 4 = 256 per cell; 1059 gives (1059 - 12) / 2 = 523, rounded
        // down.
        const int cellWidth = c.oneRow ? (c.width - 36) / 4 : (c.width - 12) / 2;
        for (int i = 0; i < cells.size(); ++i) {
            // In two columns the index fills row by row: cell 2 lands in column 0 of row 1, and
            // cell 3 beside it.
            const int column = c.oneRow ? i : i % 2;
            const int row = c.oneRow ? 0 : i / 2;
            EXPECT_EQ(cells[i]->width(), cellWidth) << i;
            EXPECT_EQ(cells[i]->x(), column * (cellWidth + 12)) << i;
            // The second row starts one cell height and one gap down, with the first cell's height
            // standing for its whole row.
            EXPECT_EQ(cells[i]->y(), row * (cells[0]->height() + 12)) << i;
        }
    }
}

}  // namespace
}  // namespace kassolto::test
