/*
 * Drives the main window the way a user would and checks what the sidebar, top bar, message bar
 * and section screens then show. Loading runs in the background, so a test opens the window, waits
 * with waitForLoad, and then judges the loaded data; checks placed before the wait are about the
 * time in between. Widgets are found by object name, which ties these names to the window's code.
 * Settings and table changes go straight into the database and reach the window with its next
 * load, while the clock decides which fiscal years are offered.
 */
#include "main/accounting_main_screen.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <future>

#include "main/main_window_test_support.h"
#include "main/section_tile.h"
#include "widgets/busy_spinner.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

struct Sidebar {
    QString company;
    QString chartLine;
    QString taxMode;
};

// All three widgets must exist under these names, because the results are used directly. The
// company name is the full text, even when the label shows a shortened one.
Sidebar sidebarOf(AccountingMainScreen& window) {
    return {window.findChild<ElidedLabel*>(QStringLiteral("companyName"))->text(),
            window.findChild<QLabel*>(QStringLiteral("chartLine"))->text(),
            window.findChild<QLabel*>(QStringLiteral("taxMode"))->text()};
}

// Tiles are named by position, sectionTile0 to sectionTile8; another index gives null.
SectionTile* tile(AccountingMainScreen& window, int index) {
    return window.findChild<SectionTile*>(QStringLiteral("sectionTile%1").arg(index));
}

QString topBarTitle(AccountingMainScreen& window) {
    return window.findChild<ElidedLabel*>(QStringLiteral("sectionTitle"))->text();
}

QStringList yearItems(AccountingMainScreen& window) {
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("fiscalYearCombo"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Sends a mouse click, so the reload counts as one the user asked for and its failure is reported,
// unlike that of a direct loadData call after the first load.
void clickRefresh(AccountingMainScreen& window) {
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("refreshButton")),
                      Qt::LeftButton);
}

// Takes a table away so that a load fails on it; renaming it back restores the table with its
// rows.
void renameTable(DatabaseHelper& db, const char* from, const char* to) {
    db.database().exec(std::string("ALTER TABLE ") + from + " RENAME TO " + to);
}

TEST_F(MainWindowTest, ColoursFollowTheTheme) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    // Taken once, so all colours come from the same moment. Image pixels and widget positions
    // match at a device pixel ratio of 1.
    const QImage shot = w.grab().toImage();
    const auto at = [&](QWidget* widget, QPoint p) {
        // Translates a point of the child into window coordinates; the mask drops the alpha byte,
        // so an opaque white 0xFFFFFFFF compares as 0xFFFFFF.
        return shot.pixelColor(widget->mapTo(&w, p)).rgb() & 0xFFFFFF;
    };
    auto* sidebar = w.findChild<QWidget*>(QStringLiteral("sidebar"));
    auto* footer = w.findChild<QWidget*>(QStringLiteral("sidebarFooter"));
    auto* topBar = w.findChild<QWidget*>(QStringLiteral("topBar"));
    auto* body = w.findChild<QWidget*>(QStringLiteral("body"));
    ASSERT_TRUE(sidebar && footer && topBar && body);

    // Six pixels in from the corner keeps clear of the border line, which takes the last column
    // and is probed next.
    EXPECT_EQ(at(sidebar, {sidebar->width() - 6, 6}), 0xFFFFFFu);  // surface
    EXPECT_EQ(at(sidebar, {sidebar->width() - 1, sidebar->height() / 2}), 0xCBD5E1u);
    EXPECT_EQ(at(footer, {footer->width() / 2, 0}), 0xCBD5E1u);
    EXPECT_EQ(at(topBar, {topBar->width() / 2, topBar->height() - 1}), 0xCBD5E1u);
    EXPECT_EQ(at(body, {4, 4}), 0xF8FAFCu);  // window background, in the screen's margin

    // The outlined button's text: its darkest pixels right of the symbol.
    auto* refresh = w.findChild<QPushButton*>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    // Text edges are smoothed into mixtures with the background, so no single pixel position is
    // reliable; the darkest one found carries the text colour. The scan starts at a third of the
    // width to skip the symbol and stays 8 and 6 pixels off the edges to miss the outline.
    QColor darkest(Qt::white);
    for (int x = refresh->width() / 3; x < refresh->width() - 8; ++x) {
        for (int y = 6; y < refresh->height() - 6; ++y) {
            const QColor c = shot.pixelColor(refresh->mapTo(&w, QPoint(x, y)));
            if (c.lightness() < darkest.lightness()) darkest = c;
        }
    }
    EXPECT_EQ(darkest.rgb() & 0xFFFFFF, 0x0F172Au) << darkest.name().toStdString();
}

class ShowCounter : public QObject {
  public:
    int shows = 0;
    // Returning false lets the watched widget still get its event, so counting does not change its
    // behaviour.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// The texts before the load are the window's own defaults and must equal what a new database
// holds, so nothing in the sidebar jumps when the first load arrives.
TEST_F(MainWindowTest, FreshDatabaseShowsDefaultSidebarBeforeAndAfterFirstLoad) {
    AccountingMainScreen& w = openWindow();
    const Sidebar expected{QStringLiteral("Veltrano Musterbetrieb"),
                           QStringLiteral("SKR03 · EÜR · Lokal SQLite"),
                           QStringLiteral("Regelbesteuerung (19 % / 7 %)")};
    auto* spinner = w.findChild<BusySpinner*>(QStringLiteral("loadingSpinner"));

    // Must come before the wait: while the first load is out there is a spinner and no screen yet.
    EXPECT_TRUE(w.isLoading());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(w.currentScreen(), nullptr);
    const Sidebar before = sidebarOf(w);
    EXPECT_EQ(before.company, expected.company);
    EXPECT_EQ(before.chartLine, expected.chartLine);
    EXPECT_EQ(before.taxMode, expected.taxMode);
    EXPECT_EQ(topBarTitle(w), QStringLiteral("Übersicht & Cockpit"));
    EXPECT_EQ(w.fiscalYear(), 2025);

    ASSERT_TRUE(waitForLoad(w));
    EXPECT_FALSE(w.isLoading());
    EXPECT_FALSE(spinner->isVisible());
    ASSERT_NE(w.currentScreen(), nullptr);
    EXPECT_EQ(w.currentScreen()->objectName(), QStringLiteral("section0"));
    EXPECT_TRUE(w.currentScreen()->isVisible());
    const Sidebar after = sidebarOf(w);
    EXPECT_EQ(after.company, expected.company);
    EXPECT_EQ(after.chartLine, expected.chartLine);
    EXPECT_EQ(after.taxMode, expected.taxMode);
    // The accounts of the chart in use were loaded.
    EXPECT_FALSE(w.data().accounts->empty());
    for (const AccountItem& account : *w.data().accounts) {
        EXPECT_EQ(account.chartCode, QStringLiteral("SKR03"));
    }
}

// Needs no wait, as titles and subtitles do not depend on loaded data.
TEST_F(MainWindowTest, SidebarShowsTheNineSectionsWithTheirTexts) {
    AccountingMainScreen& w = openWindow();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Übersicht & Cockpit", "Einnahmen, Ausgaben & OPOS"},
        {"Buchungen & Kasse/Bank", "Journal, Belege & Festschreibung"},
        {"Anlagen & Dauerbuchungen", "Inventar, AfA & Abo-Buchungen"},
        {"Rechnungen, Angebote & E-Rechnung", "XRechnung 3.0, ZUGFeRD, PDF & OPOS"},
        {"Kunden & Lieferanten", "Stammdaten, IBAN & Leitweg-ID"},
        {"Daten-Import & Export", "Warenwirtschaft/CSV, DATEV & ELSTER"},
        {"Auswertungen & Steuern", "EÜR, UStVA, BWA & SuSa"},
        {"GoBD-Prüfung & Backup", "SHA-256-Protokoll & Sicherung"},
        {"Einstellungen & Firma", "Bankdaten, Briefpapier, SKR"},
    };
    ASSERT_EQ(w.findChildren<SectionTile*>().size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(tile(w, i), nullptr);
        EXPECT_EQ(tile(w, i)->title(), QString::fromUtf8(expected[i].first));
        EXPECT_EQ(tile(w, i)->subtitle(), QString::fromUtf8(expected[i].second));
        EXPECT_EQ(tile(w, i)->isSelected(), i == 0);
    }
}

TEST_F(MainWindowTest, SidebarFollowsTheLoadedSettings) {
    struct Case {
        const char* chart;
        const char* method;
        const char* taxMode;
        const char* chartLine;
        const char* footer;
    };
    const std::vector<Case> cases = {
        {"SKR04", "BILANZ", "KLEINUNTERNEHMER_19", "SKR04 · Bilanz · Lokal SQLite",
         "Kleinunternehmer (§ 19 UStG)"},
        {"SKR03", "EUR", "KLEINUNTERNEHMER_19", "SKR03 · EÜR · Lokal SQLite",
         "Kleinunternehmer (§ 19 UStG)"},
        // Only the exact codes count: anything else is "Bilanz" and the standard taxation.
        {"SKR03", "eur", "kleinunternehmer_19", "SKR03 · Bilanz · Lokal SQLite",
         "Regelbesteuerung (19 % / 7 %)"},
        {"SKR04", "", "", "SKR04 · Bilanz · Lokal SQLite", "Regelbesteuerung (19 % / 7 %)"},
        {"SKR03", "EUR", "REGEL", "SKR03 · EÜR · Lokal SQLite", "Regelbesteuerung (19 % / 7 %)"},
    };
    // One window goes through all the rows, so each reload must also replace what the row before
    // left, as when SKR04 gives way to SKR03.
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chartLine);
        // Read anew and changed in three fields only, so the rest of the settings is saved back as
        // it was.
        CompanySettings settings = db().getCompanySettings();
        settings.chartOfAccounts = QString::fromUtf8(c.chart);
        settings.accountingMethod = QString::fromUtf8(c.method);
        settings.taxMode = QString::fromUtf8(c.taxMode);
        db().saveCompanySettings(settings);

        clickRefresh(w);
        ASSERT_TRUE(waitForLoad(w));
        EXPECT_EQ(sidebarOf(w).chartLine, QString::fromUtf8(c.chartLine));
        EXPECT_EQ(sidebarOf(w).taxMode, QString::fromUtf8(c.footer));
        ASSERT_FALSE(w.data().accounts->empty());
        EXPECT_EQ(w.data().accounts->front().chartCode, QString::fromUtf8(c.chart));
    }
}

TEST_F(MainWindowTest, LongCompanyNameIsCutWithAnEllipsis) {
    CompanySettings settings = db().getCompanySettings();
    // The tags at the front would vanish if the label treated the name as rich text, and the 80
    // letters make it wider than the label.
    settings.companyName = QStringLiteral("<b>Sehr</b> lange Firmenbezeichnung ") +
                           QString(80, QLatin1Char('x')) + QStringLiteral(" GmbH & Co. KG");
    db().saveCompanySettings(settings);
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    auto* label = w.findChild<ElidedLabel*>(QStringLiteral("companyName"));
    EXPECT_EQ(label->text(), settings.companyName);
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
    EXPECT_TRUE(label->shownText().startsWith(QStringLiteral("<b>Sehr")));  // shown as typed
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width());
}

TEST_F(MainWindowTest, ReloadKeepsTheShownScreenAndNeverShowsTheSpinnerAgain) {
    AccountingMainScreen& w = openWindow();
    // Chosen while the first load is still out, so the end of that load must bring up section 8
    // rather than the overview.
    w.setSelectedSection(8);
    ASSERT_TRUE(waitForLoad(w));
    // QPointer becomes null when its screen is destroyed, so the later check proves that the same
    // object survived, which comparing addresses alone could not.
    QPointer<SectionScreen> screen = w.currentScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->objectName(), QStringLiteral("section8"));
    const auto firstSettings = screen->args().settings;
    EXPECT_EQ(firstSettings, w.data().settings);
    EXPECT_EQ(screen->args().accounts, w.data().accounts);

    ShowCounter counter;
    // Installed after the first load, so the spinner's proper showing at the start is not counted.
    w.findChild<BusySpinner*>(QStringLiteral("loadingSpinner"))->installEventFilter(&counter);

    // The callback the screens get posts the reload instead of running it.
    const int started = w.loadsStarted();
    screen->args().onDataChanged();
    EXPECT_EQ(w.loadsStarted(), started);
    EXPECT_FALSE(w.isLoading());
    ASSERT_TRUE(waitForLoad(w));
    EXPECT_EQ(w.loadsStarted(), started + 1);

    clickRefresh(w);
    // False even with a reload under way: isLoading speaks of the first load, the time without a
    // screen.
    EXPECT_FALSE(w.isLoading());
    ASSERT_TRUE(waitForLoad(w));

    ASSERT_TRUE(screen);
    EXPECT_EQ(w.currentScreen(), screen.data());
    EXPECT_EQ(counter.shows, 0);
    EXPECT_FALSE(w.isLoading());
    // The screen was handed the new settings object of the last load.
    EXPECT_NE(screen->args().settings, firstSettings);
    EXPECT_EQ(screen->args().settings, w.data().settings);
    EXPECT_EQ(screen->args().fiscalYear, 2025);
}

TEST_F(MainWindowTest, SelectingASectionCreatesItsScreenAnew) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));

    QTest::mouseClick(tile(w, 1), Qt::LeftButton);
    EXPECT_EQ(w.shownSection(), 1);
    EXPECT_EQ(topBarTitle(w), QStringLiteral("Buchungen & Kasse/Bank"));
    EXPECT_TRUE(tile(w, 1)->isSelected());
    EXPECT_FALSE(tile(w, 0)->isSelected());
    QPointer<SectionScreen> journal = w.currentScreen();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->objectName(), QStringLiteral("section1"));

    // Tapping the shown section again keeps its screen.
    QTest::mouseClick(tile(w, 1), Qt::LeftButton);
    EXPECT_EQ(w.currentScreen(), journal.data());

    QTest::mouseClick(tile(w, 4), Qt::LeftButton);
    EXPECT_EQ(w.currentScreen()->objectName(), QStringLiteral("section4"));
    // An object given to deleteLater dies when its DeferredDelete event is handled, which a plain
    // test body does not trigger by itself; sending these events now makes the QPointer check
    // below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(journal);  // discarded with all its state

    QTest::mouseClick(tile(w, 1), Qt::LeftButton);
    ASSERT_NE(w.currentScreen(), nullptr);
    EXPECT_EQ(w.currentScreen()->objectName(), QStringLiteral("section1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Of the four screens created so far, for sections 0, 1, 4 and 1 again, the last one is left.
    EXPECT_EQ(w.findChildren<SectionScreen*>().size(), 1);
}

TEST_F(MainWindowTest, SectionIndexOutsideTheTableShowsTheOverview) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    // Tiles end at 8, so 9 is the first index past them and -1 the first before.
    for (int index : {9, 10, 1000, -1}) {
        SCOPED_TRACE(index);
        // Going to section 3 first makes each fallback a real change; otherwise the overview would
        // already be there from the round before.
        w.setSelectedSection(3);
        ASSERT_EQ(w.currentScreen()->objectName(), QStringLiteral("section3"));
        w.setSelectedSection(index);
        EXPECT_EQ(w.selectedSection(), index);
        EXPECT_EQ(w.shownSection(), 0);
        EXPECT_EQ(topBarTitle(w), QStringLiteral("Übersicht & Cockpit"));
        EXPECT_TRUE(tile(w, 0)->isSelected());
        EXPECT_FALSE(tile(w, 3)->isSelected());
        EXPECT_EQ(w.currentScreen()->objectName(), QStringLiteral("section0"));
    }
}

TEST_F(MainWindowTest, FiscalYearDropDownOffersFourYearsAndKeepsTheChosenOne) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("fiscalYearCombo"));
    // The list runs from two years before the clock's year to one after it: 2025 gives 2023 to
    // 2026.
    EXPECT_EQ(yearItems(w),
              (QStringList{QStringLiteral("Jahr 2023"), QStringLiteral("Jahr 2024"),
                           QStringLiteral("Jahr 2025"), QStringLiteral("Jahr 2026")}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jahr 2025"));

    QTest::mouseClick(tile(w, 1), Qt::LeftButton);
    QPointer<SectionScreen> screen = w.currentScreen();
    const int started = w.loadsStarted();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(w.fiscalYear(), 2024);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jahr 2024"));
    EXPECT_EQ(w.loadsStarted(), started);  // a year change only rebuilds
    ASSERT_TRUE(screen);
    EXPECT_EQ(w.currentScreen(), screen.data());
    EXPECT_EQ(screen->args().fiscalYear, 2024);

    // Left running across New Year: the window offers the new years and keeps its own.
    clock().set(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 5)));
    clickRefresh(w);
    ASSERT_TRUE(waitForLoad(w));
    EXPECT_EQ(yearItems(w),
              (QStringList{QStringLiteral("Jahr 2024"), QStringLiteral("Jahr 2025"),
                           QStringLiteral("Jahr 2026"), QStringLiteral("Jahr 2027")}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jahr 2024"));
    EXPECT_EQ(w.fiscalYear(), 2024);

    // Two New Years later the chosen year has left the window; it stays offered and shown.
    clock().set(QDateTime(QDate(2028, 3, 1), QTime(9, 0)));
    clickRefresh(w);
    ASSERT_TRUE(waitForLoad(w));
    // The range for 2028 is 2026 to 2029, with the chosen 2024 added in front. 2025 is missing,
    // since neither the range nor the choice calls for it.
    EXPECT_EQ(yearItems(w), (QStringList{QStringLiteral("Jahr 2024"), QStringLiteral("Jahr 2026"),
                                         QStringLiteral("Jahr 2027"), QStringLiteral("Jahr 2028"),
                                         QStringLiteral("Jahr 2029")}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Jahr 2024"));
    EXPECT_EQ(screen->args().fiscalYear, 2024);
}

TEST_F(MainWindowTest, FailedFirstLoadShowsTheErrorAndRefreshRetries) {
    // Renamed before the window opens, so that its first load already misses the table.
    renameTable(db(), "contacts", "contacts_away");
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));

    // A failed first load ends the loading state as well, and a screen is built over empty data.
    EXPECT_FALSE(w.isLoading());
    EXPECT_FALSE(w.findChild<BusySpinner*>(QStringLiteral("loadingSpinner"))->isVisible());
    ASSERT_NE(w.currentScreen(), nullptr);
    const QString shown = MessageBar::currentText(&w);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("DatabaseException: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("contacts"))) << shown.toStdString();
    EXPECT_EQ(MessageBar::currentColor(&w), MessageBar::errorColor());
    // Nothing of the failed load was taken over.
    EXPECT_TRUE(w.data().accounts->empty());
    EXPECT_EQ(sidebarOf(w).company, QStringLiteral("Veltrano Musterbetrieb"));

    renameTable(db(), "contacts_away", "contacts");
    CompanySettings settings = db().getCompanySettings();
    // A changed name makes the retry visible, as the default name would look the same with or
    // without it.
    settings.companyName = QStringLiteral("Nordlicht Handel");
    db().saveCompanySettings(settings);
    clickRefresh(w);
    ASSERT_TRUE(waitForLoad(w));
    EXPECT_FALSE(w.data().accounts->empty());
    EXPECT_EQ(sidebarOf(w).company, QStringLiteral("Nordlicht Handel"));
}

// The order is what matters: the older load reads, is held back, an entry is saved, a newer load
// reads it and is applied, and then the older one finishes with its outdated journal.
TEST_F(MainWindowTest, ADelayedOlderLoadNeverReplacesANewerOne) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    // Loads are numbered in the order they start, so the next one gets the present count plus one.
    const int older = w.loadsStarted() + 1;
    std::promise<void> olderHasRead;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    w.setLoadProbe([&, older, released](int load) {
        // Lets the newer load pass, or both would be held at the same gate.
        if (load != older) return;
        olderHasRead.set_value();
        // The probe blocks the loading thread, not the window's; the limit ends the hold even if
        // no release comes.
        released.wait_for(std::chrono::seconds(10));
    });

    w.loadData();
    // Without this wait the older load could read after the save; both results would then hold the
    // entry, and the checks could not tell which one won.
    olderHasRead.get_future().wait();  // it has read the journal as it was before the save
    JournalEntry entry;
    entry.docNumber = QStringLiteral("BU-2025-0001");
    entry.bookingDate = QStringLiteral("2025-06-15");
    entry.documentDate = entry.bookingDate;
    entry.debitAccount = QStringLiteral("4930");
    entry.creditAccount = QStringLiteral("1200");
    entry.grossAmount = 119.0;
    entry.createdAt = QStringLiteral("2025-06-15T10:30:00.000");
    db().insertJournalEntry(entry);
    w.loadData();
    ASSERT_TRUE(waitForLoad(w));
    ASSERT_EQ(w.data().journalEntries->size(), 1u);

    // Set up after the newer load was applied, so a signal recorded here could come only from the
    // older one.
    QSignalSpy applied(&w, &AccountingMainScreen::dataLoaded);
    release.set_value();
    // Keeps the event loop running while it waits, so a late result would have its chance to be
    // delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.loadsRunning() == 0; }, 10000));
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(w.data().journalEntries->size(), 1u);
    EXPECT_EQ(w.loadsStarted(), older + 1);
}

TEST_F(MainWindowTest, FailedReloadKeepsTheShownDataAndSpeaksOnlyForTheRefreshButton) {
    AccountingMainScreen& w = openWindow();
    ASSERT_TRUE(waitForLoad(w));
    // Kept to compare the object itself later: the same one means that the failed loads replaced
    // nothing.
    const auto accounts = w.data().accounts;

    CompanySettings settings = db().getCompanySettings();
    // The settings table is still readable when contacts is gone, so a load taken over in part
    // would show this new name.
    settings.companyName = QStringLiteral("Nordlicht Handel");
    db().saveCompanySettings(settings);
    renameTable(db(), "contacts", "contacts_away");

    // A section's reload after its own change stays silent.
    w.loadData();
    ASSERT_TRUE(waitForLoad(w));
    EXPECT_EQ(sidebarOf(w).company, QStringLiteral("Veltrano Musterbetrieb"));
    EXPECT_EQ(w.data().accounts, accounts);
    EXPECT_EQ(MessageBar::currentText(&w), QString());

    // One the user asked for says why it failed.
    clickRefresh(w);
    ASSERT_TRUE(waitForLoad(w));
    const QString shown = MessageBar::currentText(&w);
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("Daten konnten nicht geladen werden: DatabaseException: ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("contacts"))) << shown.toStdString();
    EXPECT_EQ(MessageBar::currentColor(&w), MessageBar::errorColor());
    EXPECT_EQ(sidebarOf(w).company, QStringLiteral("Veltrano Musterbetrieb"));
    EXPECT_EQ(w.data().accounts, accounts);
}

}  // namespace
}  // namespace kassolto::test
