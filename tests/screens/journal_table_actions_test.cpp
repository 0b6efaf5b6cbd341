/*
 * Clicks the action buttons in the table's rows and checks what reaches the database, the message
 * bar and the data change counter. Each test starts with one open and one locked booking, already
 * loaded and shown. confirm() first registers the answer to the next dialog, then clicks the
 * action, and hands back the texts the dialog showed. Some tests change the database behind the
 * table without a reload, so that a stale row offers an action the store refuses. The receipt
 * tests add a fake platform that answers file dialogs and records opened files.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "screens/journal_table_test_support.h"
#include "widgets/fake_platform_services.h"

namespace kassolto::test {
namespace {

class JournalTableActionsTest : public JournalTableCardTest {
  protected:
    // The bookings go straight into the database, so reload() has to follow before the table has
    // rows to click. The ids are kept for queries that must not depend on the table.
    JournalTableActionsTest() {
        m_open = add(booking(QStringLiteral("BU-2025-0001"), QStringLiteral("2025-03-01")));
        m_locked = add(booking(QStringLiteral("BU-2025-0002"), QStringLiteral("2025-03-02"),
                               QStringLiteral("BANK"), true));
        reload();
        showWindow();
    }

    // Reads the flag from the database instead of the model, so a row that is merely drawn as
    // locked does not satisfy a test.
    qint64 lockedFlag(qint64 id) {
        return scalarInt(
            QStringLiteral("SELECT is_locked FROM journal_entries WHERE id = %1").arg(id));
    }
    qint64 bookings() { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM journal_entries")); }

    // Answers the confirmation: Escape or the confirming button; returns title and text shown.
    std::pair<QString, QString> confirm(const QString& number, JournalRowAction action,
                                        const QString& confirmLabel, bool yes,
                                        QString* confirmStyle = nullptr) {
        std::pair<QString, QString> shown;
        // The callback captures the locals and parameters by reference, so it has to run before
        // confirm() returns. It does so during clickAction() below, which is why it is registered
        // first.
        onNextDialog([&](QDialog* dialog) {
            shown.first = dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text();
            shown.second = dialog->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
            QAbstractButton* accept = buttonLabelled(dialog, confirmLabel);
            if (!accept) {
                ADD_FAILURE() << "no button " << confirmLabel.toStdString();
                // Closes the dialog after the failure is noted, so that the test goes on instead
                // of waiting in an open dialog.
                dialog->reject();
                return;
            }
            // The style is read before the click, which ends the dialog and may take its button
            // with it.
            if (confirmStyle) *confirmStyle = accept->styleSheet();
            if (yes) {
                accept->click();
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        clickAction(number, action);
        return shown;
    }

    qint64 m_open = 0;
    qint64 m_locked = 0;
};

// Runs the same action twice on one booking: the cancelled round must leave flag and counter at 0,
// the confirmed one raises both to 1. The second round also shows that a cancel leaves the action
// usable.
TEST_F(JournalTableActionsTest, LockAsksInTealAndEscapeChangesNothing) {
    QString style;
    const auto [title, text] =
        confirm(QStringLiteral("BU-2025-0001"), JournalRowAction::Lock,
                QStringLiteral("Unwiderruflich festschreiben"), false, &style);
    EXPECT_EQ(title, QStringLiteral("Beleg BU-2025-0001 GoBD-festschreiben?"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Nach der Festschreibung ist diese Buchung")));
    EXPECT_TRUE(style.contains(QStringLiteral("#0f766e"))) << style.toStdString();
    // The cancel is checked in the database and in the counter: nothing was written, and nobody
    // was told of a change.
    EXPECT_EQ(lockedFlag(m_open), 0);
    EXPECT_EQ(m_dataChanges, 0);

    confirm(QStringLiteral("BU-2025-0001"), JournalRowAction::Lock,
            QStringLiteral("Unwiderruflich festschreiben"), true);
    EXPECT_EQ(lockedFlag(m_open), 1);
    EXPECT_EQ(m_dataChanges, 1);
    EXPECT_EQ(message(), QString());  // a lock shows no message
    // The reloaded row now offers the reversal instead.
    EXPECT_EQ(
        JournalTableModel::actionsFor(model()->entryAt(rowOf(QStringLiteral("BU-2025-0001")))),
        (std::vector<JournalRowAction>{JournalRowAction::Receipt, JournalRowAction::Reverse}));
}

TEST_F(JournalTableActionsTest, ReverseShowsTheNegatedAmountAndBooksTheReversal) {
    QString style;
    auto shown = confirm(QStringLiteral("BU-2025-0002"), JournalRowAction::Reverse,
                         QStringLiteral("Stornobuchung erzeugen"), false, &style);
    EXPECT_EQ(shown.first, QStringLiteral("GoBD-Storno zu BU-2025-0002 erzeugen?"));
    // The booking over 119,00 is announced as -119,00. A no-break space stands before the euro
    // sign, so an ordinary space in the text would fail the comparison.
    EXPECT_EQ(shown.second,
              QStringLiteral("Da BU-2025-0002 bereits festgeschrieben ist, wird eine "
                             "unveränderliche Generalumkehr-Buchung über -119,00\u00A0€ erzeugt."));
    EXPECT_TRUE(style.contains(QStringLiteral("#d97706"))) << style.toStdString();
    EXPECT_EQ(bookings(), 2);

    confirm(QStringLiteral("BU-2025-0002"), JournalRowAction::Reverse,
            QStringLiteral("Stornobuchung erzeugen"), true);
    // The two bookings stay and the reversal is added as a third: a locked booking is countered,
    // not changed or removed.
    EXPECT_EQ(bookings(), 3);
    EXPECT_EQ(message(), QStringLiteral("GoBD-Stornobuchung zu BU-2025-0002 verbucht."));
    EXPECT_EQ(messageColor(), QColor::fromRgba(0xFF0F172A));

    // The reversal of a reversal asks "über 119,00 €", not "über --119,00 €".
    const QString reversal = scalarText(
        QStringLiteral("SELECT doc_number FROM journal_entries WHERE reversal_of_id = %1")
            .arg(m_locked));
    // This round is cancelled, as just the text matters: the reversal holds -119,00, and negating
    // it gives 119,00 without a sign.
    shown = confirm(reversal, JournalRowAction::Reverse, QStringLiteral("Stornobuchung erzeugen"),
                    false);
    EXPECT_TRUE(shown.second.contains(QStringLiteral("über 119,00\u00A0€ erzeugt.")))
        << shown.second.toStdString();
}

// The first round ends with Escape and must leave both bookings; the second removes the open one,
// so the count goes from 2 to 1.
TEST_F(JournalTableActionsTest, DeleteAsksInRedAndRemovesOnlyOnYes) {
    QString style;
    const auto shown = confirm(QStringLiteral("BU-2025-0001"), JournalRowAction::Delete,
                               QStringLiteral("Löschen"), false, &style);
    EXPECT_EQ(shown.first, QStringLiteral("Offene Buchung BU-2025-0001 löschen?"));
    EXPECT_EQ(shown.second,
              QStringLiteral("Möchten Sie den noch nicht festgeschriebenen Buchungsentwurf "
                             "„Büromaterial“ (119,00\u00A0€) löschen? Der Vorgang wird im "
                             "GoBD-Protokoll vermerkt."));
    EXPECT_TRUE(style.contains(QStringLiteral("#b91c1c")));
    EXPECT_EQ(bookings(), 2);

    confirm(QStringLiteral("BU-2025-0001"), JournalRowAction::Delete, QStringLiteral("Löschen"),
            true);
    EXPECT_EQ(bookings(), 1);
    // rowOf() gives -1 for a number the table does not hold, so the row has gone from the view as
    // well as from the database.
    EXPECT_EQ(rowOf(QStringLiteral("BU-2025-0001")), -1);
    EXPECT_EQ(message(), QString());
}

TEST_F(JournalTableActionsTest, AFailingActionShowsTheRedBar) {
    // The booking was locked meanwhile: the stale row still offers the deletion.
    db().lockJournalEntry(m_open);
    confirm(QStringLiteral("BU-2025-0001"), JournalRowAction::Delete, QStringLiteral("Löschen"),
            true);
    // The refusal comes from the store, and its text is shown in full, with the "Bad state: "
    // prefix in front.
    EXPECT_EQ(message(), QStringLiteral("Bad state: GoBD-Sperre: Buchung BU-2025-0001 ist "
                                        "festgeschrieben und darf nicht gelöscht werden."));
    EXPECT_EQ(messageColor(), QColor::fromRgba(0xFFB91C1C));
    // Both bookings are still there, so the refused deletion had no effect.
    EXPECT_EQ(bookings(), 2);
}

TEST_F(JournalTableActionsTest, AReversedBookingOffersNoSecondReversal) {
    // Reversed meanwhile: the stale row still offers it, and the store refuses with the reason.
    db().reverseLockedJournalEntry(m_locked);  // BU-2025-0003
    confirm(QStringLiteral("BU-2025-0002"), JournalRowAction::Reverse,
            QStringLiteral("Stornobuchung erzeugen"), true);
    EXPECT_EQ(message(), QStringLiteral("Bad state: Buchung BU-2025-0002 wurde bereits storniert "
                                        "(BU-2025-0003)."));
    EXPECT_EQ(messageColor(), QColor::fromRgba(0xFFB91C1C));
    // Two original bookings and the one reversal made directly above; the refused attempt added
    // none.
    EXPECT_EQ(bookings(), 3);

    reload();
    const auto actions = [&](const char* number) {
        // Asks the model object, whereas the static actionsFor() in the first test gets nothing
        // but the entry. Whether a booking was already reversed is expected to show here, after
        // the reload.
        return model()->rowActions(model()->entryAt(rowOf(QString::fromLatin1(number))));
    };
    // A locked booking that has its reversal keeps the receipt action alone.
    EXPECT_EQ(actions("BU-2025-0002"), std::vector<JournalRowAction>{JournalRowAction::Receipt});
    // The reversal may itself be reversed once, which undoes a mistaken one.
    EXPECT_EQ(actions("BU-2025-0003"),
              (std::vector<JournalRowAction>{JournalRowAction::Receipt, JournalRowAction::Reverse}));
    confirm(QStringLiteral("BU-2025-0003"), JournalRowAction::Reverse,
            QStringLiteral("Stornobuchung erzeugen"), true);
    // The fourth booking reverses BU-2025-0003, which then loses its reversal action just as
    // BU-2025-0002 did.
    EXPECT_EQ(bookings(), 4);
    reload();
    EXPECT_EQ(actions("BU-2025-0003"), std::vector<JournalRowAction>{JournalRowAction::Receipt});
}

// Adds what the receipt action needs: files outside the archive to pick from, and a platform whose
// dialogs and file openings are simulated. The base fixture builds its window before these members
// exist, so the fake is in place for the test body but not during that setup.
class JournalTableReceiptTest : public JournalTableActionsTest {
  protected:
    // Writes the same PDF-like content under whatever name is given, so tests that differ in the
    // outcome differ by file name or place, not by content. The file is closed, and thus written
    // out, when the function returns.
    QString writeFile(const QString& name) {
        const QString path = QDir(m_outside.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 receipt");
        return path;
    }

    ScopedFakePlatformServices m_platform;
    QTemporaryDir m_outside;
};

TEST_F(JournalTableReceiptTest, AttachesAPickedReceiptAndThenOpensTheArchivedCopy) {
    // The answer is queued before the click, because the file dialog takes it while the action
    // runs.
    m_platform->openAnswers.push_back(writeFile(QStringLiteral("rechnung.pdf")));
    clickAction(QStringLiteral("BU-2025-0002"), JournalRowAction::Receipt);  // locked: allowed
    ASSERT_EQ(m_platform->dialogs.size(), 1u);
    EXPECT_EQ(m_platform->dialogs[0].title,
              QStringLiteral("Beleg für BU-2025-0002 digital archivieren"));
    EXPECT_EQ(m_platform->dialogs[0].extensions,
              (QStringList{QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                           QStringLiteral("jpeg"), QStringLiteral("xml")}));
    const qint64 documentId = scalarInt(
        QStringLiteral("SELECT document_id FROM journal_entries WHERE id = %1").arg(m_locked));
    // A positive id means that the booking now points to a row in the documents table.
    EXPECT_GT(documentId, 0);
    EXPECT_EQ(message(), QStringLiteral("Beleg GoBD-konform mit SHA-256 archiviert und mit "
                                        "BU-2025-0002 verknüpft."));

    // The same action now takes the other path: the booking has a document, so it is opened and
    // the dialog count stays at 1.
    clickAction(QStringLiteral("BU-2025-0002"), JournalRowAction::Receipt);
    EXPECT_EQ(m_platform->dialogs.size(), 1u);  // no second dialog
    ASSERT_EQ(m_platform->openedFiles.size(), 1);
    // Both paths are made canonical before they are compared, so links in the temporary folder or
    // different separators do not matter.
    EXPECT_EQ(QFileInfo(m_platform->openedFiles[0]).canonicalFilePath(),
              QFileInfo(QDir::fromNativeSeparators(*db().getDocumentFilePath(documentId)))
                  .canonicalFilePath());

    // From here the fake reports that opening failed. Just the start of the message is compared,
    // since the text goes on after the colon.
    m_platform->openResult = false;
    clickAction(QStringLiteral("BU-2025-0002"), JournalRowAction::Receipt);
    EXPECT_TRUE(
        message().startsWith(QStringLiteral("Kein Programm zum Öffnen der Datei gefunden: ")));
}

TEST_F(JournalTableReceiptTest, OtherFileKindsAreNotArchived) {
    // The content begins like a PDF, so it is the name ending in .sh that must keep the file out
    // of the archive.
    m_platform->openAnswers.push_back(writeFile(QStringLiteral("skript.sh")));
    clickAction(QStringLiteral("BU-2025-0001"), JournalRowAction::Receipt);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM documents")), 0);
    EXPECT_EQ(m_dataChanges, 0);
    // An empty optional stands for a dialog closed without a choice; it must leave the documents
    // table as empty as the refused file did.
    m_platform->openAnswers.push_back(std::nullopt);  // a cancel
    clickAction(QStringLiteral("BU-2025-0001"), JournalRowAction::Receipt);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM documents")), 0);
}

TEST_F(JournalTableReceiptTest, ADocumentsRowNamingAScriptOutsideTheArchiveIsNeverOpened) {
    // As a restored database could hold it.
    const QString script = writeFile(QStringLiteral("start.sh"));
    // The second file has an accepted extension, so what rules it out is its place outside the
    // archive, not its kind.
    const QString pdfOutside = writeFile(QStringLiteral("fremd.pdf"));
    for (const QString& path : {script, pdfOutside}) {
        // The row is inserted with plain SQL, because picking a file through the action would
        // archive it and not keep the outside path.
        SQLite::Statement insert(db().database(),
                                 "INSERT INTO documents (file_path, file_name, mime_type, "
                                 "sha256_hash, doc_type, created_at) VALUES (?, 'x', 'x', 'x', "
                                 "'RECEIPT', '2025-01-01')");
        insert.bind(1, path.toStdString());
        insert.exec();
        // The row id is read right after the insert, before another insert on this connection
        // could change it.
        db().attachDocumentToJournalEntry(db().database().getLastInsertRowid(), m_open);
        reload();
        // Cleared in each pass, so that the count of 1 below belongs to this pass. The list of
        // opened files is not cleared and has to stay empty over both passes.
        m_platform->dialogs.clear();
        clickAction(QStringLiteral("BU-2025-0001"), JournalRowAction::Receipt);
        EXPECT_TRUE(m_platform->openedFiles.isEmpty()) << path.toStdString();
        // It counts as a receipt that is gone: the file dialog is offered instead.
        ASSERT_EQ(m_platform->dialogs.size(), 1u);
        EXPECT_EQ(m_platform->dialogs[0].kind, QStringLiteral("open"));
    }
}

}  // namespace
}  // namespace kassolto::test
