/*
 * Gives the report PDF tests fixed input and two ways to judge the output. reportFixture() fills
 * one small set of accounts, assets, VAT lines, monthly figures and balances, and euer() packs the
 * accounts and totals into the result type the report builders take. reportCreatedAt() pins the
 * printed timestamp, so that runs can be compared byte by byte. The finished bytes go to
 * xrefProblems(), which parses the cross-reference table itself, and to goldenBytes(), which
 * supplies the stored file. The figures are tied together by hand, so changing one amount can mean
 * changing others and the golden files.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

#include "models/asset_item.h"
#include "models/money.h"
#include "services/einvoice_test_support.h"
#include "services/reporting_service.h"

namespace kassolto::test {

// What is wrong with the cross-reference table of a PDF written without object streams:
// every entry must point at "<k> 0 obj" and startxref at "xref". Empty when all is right.
inline QStringList xrefProblems(const QByteArray& pdf) {
    QStringList problems;
    // The 10 added to this position below is the length of the keyword with its newline. A value
    // that is not a number converts to 0, where a PDF has its header and not "xref", so it is
    // reported as a wrong pointer.
    const qsizetype sx = pdf.lastIndexOf("startxref\n");
    if (sx < 0) return {QStringLiteral("no startxref")};
    const qsizetype valueEnd = pdf.indexOf('\n', sx + 10);
    const qsizetype xref = pdf.mid(sx + 10, valueEnd - sx - 10).toLongLong();
    if (pdf.mid(xref, 5) != "xref\n") return {QStringLiteral("startxref does not point at xref")};
    const qsizetype headEnd = pdf.indexOf('\n', xref + 5);
    // Only a single subsection starting at object 0 is accepted. A head of "0 11" announces
    // entries for objects 0 to 10.
    const QList<QByteArray> head = pdf.mid(xref + 5, headEnd - xref - 5).split(' ');
    if (head.size() != 2 || head[0] != "0") return {QStringLiteral("bad subsection head")};
    const int count = head[1].toInt();
    qsizetype at = headEnd + 1;
    // The position moves on in the loop header, so an entry left with continue still advances by
    // 20 bytes and the later entries stay aligned.
    for (int k = 0; k < count; ++k, at += 20) {
        const QByteArray entry = pdf.mid(at, 20);
        if (entry.size() != 20 || !entry.endsWith(" \n")) {
            problems.append(QStringLiteral("entry %1 is not 20 bytes").arg(k));
            continue;
        }
        // Object 0 heads the list of free objects and has no body to look up, so its entry is
        // compared as fixed text.
        if (k == 0) {
            if (entry != "0000000000 65535 f \n") problems.append(QStringLiteral("bad free entry"));
            continue;
        }
        const qsizetype offset = entry.left(10).toLongLong();
        const QByteArray expected = QByteArray::number(k) + " 0 obj";
        // The newline before the object matters: an offset one byte too far into "13 0 obj" would
        // read as "3 0 obj". An offset past the end makes mid() empty, so the first comparison
        // already decides and at() is not reached.
        if (pdf.mid(offset, expected.size()) != expected ||
            (offset > 0 && pdf.at(offset - 1) != '\n')) {
            problems.append(QStringLiteral("object %1 not at %2").arg(k).arg(offset));
        }
    }
    const QByteArray trailer = pdf.mid(at, sx - at);
    // After the loop the position is just behind the last entry, where the trailer must begin. The
    // space after the number keeps "/Size 110" from passing for 11.
    if (!trailer.startsWith("trailer") ||
        !trailer.contains("/Size " + QByteArray::number(count) + " ")) {
        problems.append(QStringLiteral("trailer /Size does not match the table"));
    }
    return problems;
}

// The golden file beside the tests; KASSOLTO_UPDATE_GOLDENS=1 rewrites it from the actual bytes.
inline QByteArray goldenBytes(const QString& name, const QByteArray& actual) {
    const QString path = testDataPath(QStringLiteral("golden/") + name);
    // Only the presence of the variable is tested, so a value of 0 switches this on too. The write
    // comes before the read, so in this mode a caller compares its bytes with what was just
    // stored.
    if (qEnvironmentVariableIsSet("KASSOLTO_UPDATE_GOLDENS")) writeBytes(path, actual);
    return readBytes(path);
}

// No time zone is given, so this is local time and prints as 10:30 whatever zone the machine uses.
inline const QDateTime& reportCreatedAt() {
    static const QDateTime at(QDate(2025, 6, 15), QTime(10, 30, 0));
    return at;
}

// A small year: three income and five expense accounts, three assets, the six VAT lines.
struct ReportFixture {
    std::vector<EuerAccountDetailRow> accounts;
    std::vector<AssetItem> assets;
    std::vector<UstvaLineSummary> ustva;
    std::vector<BwaMonthRow> bwa;
    std::vector<SusaAccountRow> susa;
    CompanySettings settings;
    double income = 0.0;
    double expense = 0.0;
    double profit = 0.0;

    // Takes the stored totals and does not add up the accounts again. A test that appends rows
    // after reportFixture() keeps income 25550.50, expense 10659.02 and profit 14891.48 unless it
    // sets them itself.
    EuerResult euer() const {
        return EuerResult{.accountDetails = accounts,
                          .lines = {},
                          .profitNet = profit,
                          .totalExpenseNet = expense,
                          .totalIncomeNet = income};
    }
};

inline ReportFixture reportFixture() {
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    ReportFixture f;
    // Gross is derived as net plus tax: 23450.50 + 4455.60 gives the 27906.10 that the annual
    // report test looks for.
    auto row = [&](const char* number, const char* name, const char* line, const char* category,
                   int count, double net, double tax) {
        f.accounts.push_back(
            {u(number), u(name), u(line), u(category), count, net, tax, net + tax});
    };
    row("8300", "Erlöse 7 % USt", "Anlage EÜR Zeile 14", "INCOME", 4, 1200.00, 84.00);
    row("8400", "Erlöse 19 % USt", "Anlage EÜR Zeile 14", "INCOME", 12, 23450.50, 4455.60);
    row("8338", "Erlöse EU (Reverse Charge)", "Anlage EÜR Zeile 15", "INCOME", 1, 900.00, 0.00);
    row("3400", "Wareneingang 19 % Vorsteuer", "Anlage EÜR Zeile 27", "EXPENSE", 6, 5400.00,
        1026.00);
    row("4210", "Miete (Büro \"Nord\")", "Anlage EÜR Zeile 48", "EXPENSE", 6, 3600.00, 0.00);
    row("4830", "Abschreibungen auf Sachanlagen", "Anlage EÜR Zeile 31", "EXPENSE", 1, 1166.67,
        0.00);
    row("4930", "Bürobedarf", "Anlage EÜR Zeile 37", "EXPENSE", 9, 412.35, 78.35);
    row("4980", "Sonstiger Betriebsbedarf – Kleinteile", "Anlage EÜR Zeile 37", "EXPENSE", 2, 80.00,
        15.20);
    // A category other than INCOME counts as expense, so a mistyped one would lower the profit
    // without an error.
    for (const auto& r : f.accounts) (r.category == u("INCOME") ? f.income : f.expense) += r.net;
    f.income = money::roundCents(f.income);
    f.expense = money::roundCents(f.expense);
    f.profit = money::roundCents(f.income - f.expense);

    auto asset = [&](const char* number, const char* name, const char* category, const char* date,
                     double cost, qint64 life) {
        AssetItem a;
        a.assetNumber = u(number);
        a.name = u(name);
        a.category = u(category);
        a.purchaseDate = u(date);
        a.acquisitionNet = cost;
        a.usefulLifeYears = life;
        f.assets.push_back(a);
    };
    asset("INV-001", "Notebook 15\"", "EDV", "2024-02-10", 1499.00, 3);
    asset("INV-002", "Schreibtisch Eiche", "BGA", "2025-04-01", 890.00, 13);
    // Bought after the report year 2025, so this is the asset that is listed without any
    // depreciation yet.
    asset("INV-003", "Lieferwagen", "KFZ", "2026-01-15", 24000.00, 6);

    auto vat = [&](const char* code, const char* description, double base, double tax) {
        f.ustva.push_back({u(code), u(description), base, tax});
    };
    vat("81", "Steuerpflichtige Umsätze zum Steuersatz von 19 %", 23450.50, 4455.60);
    vat("86", "Steuerpflichtige Umsätze zum Steuersatz von 7 %", 1200.00, 84.00);
    vat("21",
        "Nicht steuerbare sonstige Leistungen gem. § 18b Satz 1 Nr. 2 UStG (Reverse Charge EU)",
        900.00, 0.0);
    vat("46", "Umsatzsteuer auf steuerpflichtige Leistungen / Auslandsrechnungen (§ 13b UStG)",
        900.00, 171.00);
    vat("66", "Abziehbare Vorsteuerbeträge aus Rechnungen von anderen Unternehmern", 6792.35,
        -1290.55);
    vat("83", "Verbleibende Umsatzsteuer-Vorauszahlung / Überschuss (-)", 26450.50, 3420.05);

    const char* months[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    for (int m = 0; m < 12; ++m) {
        // January has 1000.00 - 450.00 = 550.00, and 239.50 after other costs. December has no
        // material and ends at 2652.75 - 420.50 = 2232.25.
        const double revenue = 1000.0 + 150.25 * m;
        const double material = m % 3 == 0 ? 450.0 : 0.0;
        const double other = 310.5 + 10 * m;
        f.bwa.push_back({u(months[m]), revenue, material, money::roundCents(revenue - material),
                         other, money::roundCents(revenue - material - other)});
    }
    auto susa = [&](const char* number, const char* name, double debit, double credit) {
        // The balance is debit minus credit, so accounts on the credit side come out negative:
        // 1776 gives -4455.60.
        f.susa.push_back({u(number), u(name), debit, credit, money::roundCents(debit - credit)});
    };
    susa("1200", "Bank", 30290.10, 12178.57);
    susa("1576", "Abziehbare Vorsteuer 19 %", 1104.35, 0.0);
    susa("1776", "Umsatzsteuer 19 %", 0.0, 4455.60);
    susa("4930", "Bürobedarf", 490.70, 0.0);
    susa("8400", "Erlöse 19 % USt", 0.0, 23450.50);

    // Parentheses delimit PDF literal strings and umlauts lie outside ASCII, so this name
    // exercises both escaping and encoding.
    f.settings.companyName = u("Müller & Söhne (Werkstatt) GmbH");
    f.settings.ownerName = u("Jana Müller");
    f.settings.street = u("Hauptstraße 5");
    f.settings.zipCode = u("10115");
    f.settings.city = u("Berlin");
    f.settings.taxNumber = u("30/123/45678");
    f.settings.vatId = u("DE123456789");
    return f;
}

}  // namespace kassolto::test
