/*
 * Fills in and submits the dialog for a new account through its real widgets, then checks the
 * stored row, the audit log and the message bar. The dialog is shown without exec(), so the test
 * goes straight on and can inspect it after a click. Where nothing may be written, the audit count
 * is taken before the input and compared afterwards. The tests cover blank fields, derived tax
 * values, a number already taken, and cancelling.
 */
#include "screens/custom_account_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "support/test_support.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

class CustomAccountDialogTest : public StorageTest {
  protected:
    // Touches the database before the test body runs, so whatever the first access writes cannot
    // disturb audit counts taken later.
    CustomAccountDialogTest() { db().database(); }

    std::unique_ptr<CustomAccountDialog> open(const QString& chart = QStringLiteral("SKR03")) {
        auto dialog = std::make_unique<CustomAccountDialog>(db(), chart);
        dialog->show();
        return dialog;
    }
    // Typed where QTest can type it (printable ASCII), set otherwise.
    static void fill(QLineEdit* edit, const QString& text) {
        // keyClicks() inserts at the cursor, so a preset text would otherwise stay in front of the
        // new one.
        edit->clear();
        // One character outside the range sends the whole text through setText(): "4711" is typed,
        // " Mein Konto – Ü " is set. An empty text counts as typable and just leaves the field
        // cleared.
        const bool typable = std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() < 0x7F;
        });
        if (typable) {
            QTest::keyClicks(edit, text);
        } else {
            // setText() emits textChanged but not textEdited, unlike typed input.
            edit->setText(text);
        }
    }
    static void choose(QComboBox* combo, const QVariant& value) {
        // Matches the item's data, such as "REVENUE", and not the label the user sees.
        const int row = combo->findData(value);
        ASSERT_GE(row, 0);
        combo->setCurrentIndex(row);
        // setCurrentIndex() does not emit activated(), which a user's choice would, so handlers on
        // that signal need this line.
        emit combo->activated(row);
    }
    // Gives nullopt when the chart has no such account, so that a test can check for absence as
    // well as for values.
    std::optional<Row> account(const QString& chart, const QString& number) {
        const std::vector<Row> found =
            rows(QStringLiteral("SELECT * FROM accounts WHERE chart_code = '%1' AND "
                                "account_number = '%2'")
                     .arg(chart, number));
        if (found.empty()) return std::nullopt;
        return found.front();
    }
};

TEST_F(CustomAccountDialogTest, ABlankNumberOrNameDoesNothing) {
    auto dialog = open();
    const qint64 before = auditCount();
    // Each pair leaves one field with nothing but spaces and the other one usable, so either blank
    // alone must stop the store. The dialog is reused, with fill() clearing the previous pair.
    for (const auto& [number, name] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("   "), QStringLiteral("Konto")},
                                                  {QStringLiteral("4711"), QStringLiteral("  ")}}) {
        fill(dialog->numberInput(), number);
        fill(dialog->nameInput(), name);
        QTest::mouseClick(dialog->storeButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        // QDialog::Rejected is 0 as well, so this shows only that nothing was accepted; the
        // visibility check tells that the dialog stayed open.
        EXPECT_EQ(dialog->result(), 0);
    }
    EXPECT_EQ(auditCount(), before);
    EXPECT_EQ(MessageBar::currentText(dialog.get()), QString());
}

TEST_F(CustomAccountDialogTest, TheAccountIsStoredTrimmedWithItsDerivedTaxCase) {
    struct Case {
        const char* type;
        double rate;
        QString euerLine;  // typed; empty keeps the preset
        bool clearLine;
        const char* taxCase;
        const char* ustva;
        QString storedLine;
    };
    // Revenue at 19 gives STANDARD with code 81 and keeps the preset line. Expense at 7 gives
    // REDUCED with code 86, and its typed line is stored without the outer spaces. Bank at 0 gives
    // EXEMPT with no code, and the cleared line stays empty.
    const std::vector<Case> cases = {
        {"REVENUE", 19.0, {}, false, "STANDARD", "81", QStringLiteral("Anlage EÜR Zeile 37")},
        {"EXPENSE", 7.0, QStringLiteral("  Zeile 22 "), false, "REDUCED", "86",
         QStringLiteral("Zeile 22")},
        {"BANK", 0.0, {}, true, "EXEMPT", "", QString()},
    };
    int number = 490000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto dialog = open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Neues Sachkonto in SKR03 anlegen"));
        // Yields 490001 to 490003, so the three accounts in the same chart do not collide.
        const QString accountNumber = QString::number(++number);
        fill(dialog->numberInput(), QStringLiteral("  ") + accountNumber + QStringLiteral(" "));
        fill(dialog->nameInput(), QStringLiteral(" Mein Konto – Ü "));
        choose(dialog->typeSelector(), QString::fromLatin1(c.type));
        choose(dialog->rateSelector(), c.rate);
        // The line is edited after type and rate are chosen, so a preset brought in by those
        // choices cannot overwrite it.
        if (c.clearLine) dialog->euerLineInput()->clear();
        if (!c.euerLine.isEmpty()) fill(dialog->euerLineInput(), c.euerLine);
        QTest::mouseClick(dialog->storeButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);

        const std::optional<Row> stored = account(QStringLiteral("SKR03"), accountNumber);
        // Must stop here when the row is missing, because the optional is dereferenced below.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->value(u"name").toString(), QStringLiteral("Mein Konto – Ü"));
        EXPECT_EQ(stored->value(u"account_type").toString(), QString::fromLatin1(c.type));
        EXPECT_EQ(stored->value(u"default_tax_rate").toDouble(), c.rate);
        EXPECT_EQ(stored->value(u"tax_case").toString(), QString::fromLatin1(c.taxCase));
        EXPECT_EQ(stored->value(u"ustva_code").toString(), QString::fromLatin1(c.ustva));
        EXPECT_EQ(stored->value(u"euer_line").toString(), c.storedLine);
        const Row audit = lastAudit();
        EXPECT_EQ(text(audit, "action"), QStringLiteral("INSERT_ACCOUNT"));
        // The record is identified by chart and number together, as in SKR03:490001.
        EXPECT_EQ(text(audit, "record_id"), QStringLiteral("SKR03:") + accountNumber);
        EXPECT_EQ(text(audit, "details"),
                  QStringLiteral("Individuelles Sachkonto angelegt: %1 – Mein Konto – Ü (SKR03).")
                      .arg(accountNumber));
    }
}

TEST_F(CustomAccountDialogTest, ADuplicateNumberKeepsTheDialogOpenWithTheReason) {
    auto dialog = open();
    const qint64 before = auditCount();
    // The test relies on 1200 being taken in SKR03 before the dialog opens.
    fill(dialog->numberInput(), QStringLiteral("1200"));
    fill(dialog->nameInput(), QStringLiteral("Noch eine Bank"));
    QTest::mouseClick(dialog->storeButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(MessageBar::currentText(dialog.get()),
              QStringLiteral("Konto 1200 ist in SKR03 bereits vorhanden."));
    EXPECT_EQ(MessageBar::currentColor(dialog.get()), MessageBar::errorColor());
    EXPECT_EQ(auditCount(), before);

    // The same number is free in the other chart.
    auto other = open(QStringLiteral("SKR04"));
    fill(other->numberInput(), QStringLiteral("499901"));
    fill(other->nameInput(), QStringLiteral("Sonstiges"));
    QTest::mouseClick(other->storeButton(), Qt::LeftButton);
    EXPECT_EQ(other->result(), QDialog::Accepted);
    EXPECT_TRUE(account(QStringLiteral("SKR04"), QStringLiteral("499901")).has_value());
}

TEST_F(CustomAccountDialogTest, CancelStoresNothing) {
    auto dialog = open();
    const qint64 before = auditCount();
    // Both fields hold usable values, so only the cancel button keeps the account from being
    // stored.
    fill(dialog->numberInput(), QStringLiteral("499801"));
    fill(dialog->nameInput(), QStringLiteral("Abgebrochen"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(auditCount(), before);
}

}  // namespace
}  // namespace kassolto::test
