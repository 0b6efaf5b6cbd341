/*
 * Drives the dialog for a new asset through its real widgets and checks what it proposes, refuses
 * and stores. Tests prepare the database first, open the screen, then let withDialog click the
 * button and hand the open dialog to a callback. The defaults for life and accounts depend on the
 * chart, the method and the category, and saved values are read back from the screen or the
 * database. Database, screen, window and reload count come from the base fixture.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "assets_screen_test_support.h"
#include "screens/account_choice_box.h"
#include "screens/asset_dialog.h"
#include "widgets/message_bar.h"

namespace kassolto::test {
namespace {

// Adds to the screen fixture the steps the dialog tests share: switching the chart, opening the
// dialog and choosing in a combo box as a user would.
class AssetsDialogTest : public AssetsScreenTest {
  protected:
    // Loads the stored settings first and changes one field, so that saving does not overwrite the
    // others with defaults.
    void setChart(const QString& chart) {
        CompanySettings settings = db().getCompanySettings();
        settings.chartOfAccounts = chart;
        db().saveCompanySettings(settings);
    }

    // The first function given to withModal opens the dialog, the second works on it while it is
    // open. Each callback in these tests closes the dialog itself, by reject() or by a save that
    // succeeds.
    void withDialog(const std::function<void(AssetDialog*)>& fill) {
        withModal([this] { click("newAssetButton"); },
                  [&](QWidget* modal) {
                      auto* dialog = qobject_cast<AssetDialog*>(modal);
                      // ASSERT leaves only this lambda; it keeps fill from being called with a
                      // null dialog.
                      ASSERT_NE(dialog, nullptr);
                      fill(dialog);
                  });
        // Lets events still queued after the dialog has closed run before the test looks at the
        // screen.
        QApplication::processEvents();
    }

    // Finds the entry by its data, not by the text shown. Qt does not emit activated when the
    // index is set from code, so it is emitted by hand; a handler that listens for a user's choice
    // would otherwise not run.
    static void choose(QComboBox* box, const QString& code) {
        const int index = box->findData(code);
        ASSERT_GE(index, 0) << code.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

TEST_F(AssetsDialogTest, MethodDefaultsPerChart) {
    struct Step {
        const char* method;
        const char* life;
        const char* assetAccount;
        const char* expenseAccount;
    };
    struct Case {
        const char* chart;
        std::vector<Step> steps;
    };
    // The steps of a case run in one dialog, so their order matters. Under SKR03, LINEAR follows
    // the pool and keeps its 5 years; under SKR04 it follows GWG and keeps 1.
    const std::vector<Case> cases = {
        {"SKR03",
         {{"GWG", "1", "0480", "4855"},
          {"POOL_5Y", "5", "0485", "4862"},
          {"LINEAR", "5", "0420", "4830"}}},  // linear keeps the life
        {"SKR04",
         {{"GWG", "1", "0670", "6260"},
          {"LINEAR", "1", "0650", "6220"},
          {"POOL_5Y", "5", "0675", "6264"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart);
        setChart(QString::fromLatin1(c.chart));
        openScreen();
        withDialog([&](AssetDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(),
                      QStringLiteral("Neues Anlagegut / Inventar erfassen (%1)")
                          .arg(QString::fromLatin1(c.chart)));
            // Both charts see the same proposal because the dialog is rejected at the end and no
            // asset is stored in between.
            EXPECT_EQ(dialog->numberEdit()->text(), QStringLiteral("ANL-101"));
            EXPECT_EQ(dialog->lifeEdit()->text(), QStringLiteral("3"));
            EXPECT_TRUE(dialog->lifeEdit()->isEnabled());
            for (const Step& s : c.steps) {
                SCOPED_TRACE(s.method);
                choose(dialog->methodBox(), QString::fromLatin1(s.method));
                EXPECT_EQ(dialog->lifeEdit()->text(), QString::fromLatin1(s.life));
                // The life can be edited only under the linear method. The std::string makes this
                // a comparison of contents; two char pointers would be compared by address.
                EXPECT_EQ(dialog->lifeEdit()->isEnabled(), std::string(s.method) == "LINEAR");
                EXPECT_EQ(dialog->assetAccountBox()->currentNumber(),
                          QString::fromLatin1(s.assetAccount));
                EXPECT_EQ(dialog->expenseAccountBox()->currentNumber(),
                          QString::fromLatin1(s.expenseAccount));
                EXPECT_TRUE(dialog->assetAccountBox()->currentText().startsWith(
                    QString::fromLatin1(s.assetAccount) + QStringLiteral(" – ")));
            }
            // A category sets its life only under the linear method.
            choose(dialog->methodBox(), QStringLiteral("LINEAR"));
            // The life is 5 at this point in both cases, so the 6 can come only from the category.
            choose(dialog->categoryBox(), QStringLiteral("FAHRZEUG"));
            EXPECT_EQ(dialog->lifeEdit()->text(), QStringLiteral("6"));
            // GWG sets the life to 1, and the category chosen afterwards must leave it there.
            choose(dialog->methodBox(), QStringLiteral("GWG"));
            choose(dialog->categoryBox(), QStringLiteral("BUERO"));
            EXPECT_EQ(dialog->lifeEdit()->text(), QStringLiteral("1"));
            dialog->reject();
        });
    }
}

TEST_F(AssetsDialogTest, UsefulLifeTextIsReadAndClamped) {
    struct Case {
        const char* life;
        qint64 stored;
    };
    openScreen();
    int n = 0;
    // Text that is no number falls back to 3, the life the dialog starts with; numbers are limited
    // to the range 1 to 50.
    for (const Case& c : std::vector<Case>{{"abc", 3}, {"99", 50}, {"0", 1}, {"7", 7}}) {
        SCOPED_TRACE(c.life);
        withDialog([&](AssetDialog* dialog) {
            dialog->nameEdit()->setText(QStringLiteral("Gerät %1").arg(++n));
            dialog->netEdit()->setText(QStringLiteral("1299,00"));
            dialog->lifeEdit()->setText(QString::fromLatin1(c.life));
            dialog->saveButton()->click();
            EXPECT_FALSE(dialog->isVisible());
        });
        // The asset just saved is expected at the front. Neighbouring cases store different lives,
        // so an old entry left in front would be noticed.
        EXPECT_EQ(screen().assets().front().usefulLifeYears, c.stored);
        EXPECT_DOUBLE_EQ(screen().assets().front().acquisitionNet, 1299.0);
    }
    // One reload for each of the four saves.
    EXPECT_EQ(reloads(), 4);
    EXPECT_EQ(MessageBar::currentText(&window()), QString());
}

TEST_F(AssetsDialogTest, InvalidInputAndTakenNumberKeepTheDialogOpen) {
    db().insertAsset(asset(QStringLiteral("ANL-0500"), QStringLiteral("Alt"),
                           QStringLiteral("2024-01-01"), 500.0));
    openScreen();
    withDialog([](AssetDialog* dialog) {
        EXPECT_EQ(dialog->width(), 840);
        // The proposal counts on from the numeric part: ANL-0500 is read as 500 and gives ANL-501,
        // without the leading zero.
        EXPECT_EQ(dialog->numberEdit()->text(), QStringLiteral("ANL-501"));
        EXPECT_EQ(dialog->netEdit()->accessibleName(),
                  QStringLiteral("Anschaffungskosten Netto (€)"));
        dialog->nameEdit()->setText(QStringLiteral("Laptop"));
        // The grouped form, the non-finite words and a net amount of zero all get the same
        // message, shown in the dialog itself, and the dialog stays open.
        for (const char* net : {"1.299,00", "inf", "nan", "0"}) {
            SCOPED_TRACE(net);
            dialog->netEdit()->setText(QString::fromLatin1(net));
            dialog->saveButton()->click();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(MessageBar::currentText(dialog),
                      QStringLiteral("Bitte Bezeichnung und gültigen Nettobetrag eingeben."));
        }
        dialog->netEdit()->setText(QStringLiteral("1299.00"));
        // The input is valid now, so the refusal comes from the number being taken, and its text
        // is shown as an error.
        dialog->numberEdit()->setText(QStringLiteral("ANL-0500"));
        dialog->saveButton()->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(MessageBar::currentText(dialog),
                  QStringLiteral("Bad state: Inventar-Nr. ANL-0500 ist bereits vergeben."));
        EXPECT_EQ(MessageBar::currentColor(dialog), MessageBar::errorColor());
        dialog->numberEdit()->setText(QString());  // the proposal stands in
        dialog->saveButton()->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    // The prepared asset and the last save make two; the refused attempts stored nothing. The next
    // number, 502, confirms that the empty field was saved as ANL-501.
    EXPECT_EQ(db().getAssets().size(), 2u);
    EXPECT_EQ(db().getNextAssetNumber(), QStringLiteral("ANL-502"));
}

TEST_F(AssetsDialogTest, TheOpenAccountListStaysWithinItsHeight) {
    openScreen();
    withDialog([](AssetDialog* dialog) {
        AccountChoiceBox* box = dialog->expenseAccountBox();
        // With only a few entries the list would stay below the limit anyway and the height check
        // would prove nothing.
        ASSERT_GT(box->count(), 20);
        box->showPopup();
        QApplication::processEvents();
        EXPECT_LE(box->view()->window()->height(), AccountChoiceBox::kMaxListHeight);
        box->hidePopup();
        dialog->reject();
    });
}

TEST_F(AssetsDialogTest, DefaultAccountsOutsideTheListShowAsTheirOwnEntry) {
    // Without the GWG accounts in the chart the box still shows what will be saved.
    db().database().exec(
        "UPDATE accounts SET is_active = 0 WHERE account_number IN ('0480', '4855')");
    // The accounts are switched off before the screen opens, so the dialog works from a chart
    // without them.
    openScreen();
    withDialog([this](AssetDialog* dialog) {
        choose(dialog->methodBox(), QStringLiteral("GWG"));
        EXPECT_EQ(dialog->assetAccountBox()->currentNumber(), QStringLiteral("0480"));
        // The bare number, without a dash and a name, marks an account that is not in the list.
        EXPECT_EQ(dialog->assetAccountBox()->currentText(), QStringLiteral("0480"));
        EXPECT_EQ(dialog->expenseAccountBox()->currentNumber(), QStringLiteral("4855"));
        // The open list: "<number> – <name> (<EÜR line>)" for every account of type ASSET.
        QStringList expected = {QStringLiteral("0480")};
        // The account that is not in the list comes first, followed by the regular ones in the
        // order the database returns them. The bracketed part is left out when an account has no
        // EÜR line.
        for (const AccountItem& a : db().getAccounts(QStringLiteral("SKR03"))) {
            if (a.accountType != QLatin1String("ASSET")) continue;
            expected << a.accountNumber + QStringLiteral(" – ") + a.name +
                            (a.euerLine.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (") + a.euerLine + QLatin1Char(')'));
        }
        EXPECT_EQ(dialog->assetAccountBox()->listTexts(), expected);
        dialog->nameEdit()->setText(QStringLiteral("Stuhl"));
        dialog->netEdit()->setText(QStringLiteral("649"));
        dialog->saveButton()->click();
    });
    ASSERT_EQ(db().getAssets().size(), 1u);
    // The inactive default accounts are stored unchanged, together with the one-year life that GWG
    // sets.
    EXPECT_EQ(db().getAssets().front().assetAccount, QStringLiteral("0480"));
    EXPECT_EQ(db().getAssets().front().depreciationAccount, QStringLiteral("4855"));
    EXPECT_EQ(db().getAssets().front().usefulLifeYears, 1);
}

}  // namespace
}  // namespace kassolto::test
