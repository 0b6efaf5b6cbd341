#include "services/reporting_service.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "main/app_identity.h"
#include "models/clock.h"
#include "models/money.h"
#include "services/file_text.h"

namespace kassolto {

namespace {

using money::roundCents;

const QString kIncome = QStringLiteral("INCOME");
const QString kExpense = QStringLiteral("EXPENSE");
const QString kEnDashSeparator = QStringLiteral(" – ");

// The EÜR side a booking counts on: its revenue credit, its expense debit, or both.
enum class Side { Income, Expense };

// Account numbers -> slot, built once per call. Short ASCII numbers (every chart number) are
// packed into one integer and found in an open-addressing table without hashing text; anything
// else goes through a QHash. It pays: with a QHash<QString, int> (or one keyed by the packed
// integer) a keystroke's recomputation in bench/report_bench takes about a third longer.
class NumberIndex {
  public:
    explicit NumberIndex(std::size_t expected = 0) {
        rehash(std::max<std::size_t>(64, expected * 2));
    }

    int find(const QString& number) const {
        std::uint64_t key;
        if (!pack(number, key)) {
            const auto it = m_other.constFind(number);
            return it == m_other.cend() ? -1 : it.value();
        }
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            if (m_values[i] < 0) return -1;
            if (m_keys[i] == key) return m_values[i];
        }
    }

    // Keeps the first slot given for a number.
    void insert(const QString& number, int slot) {
        std::uint64_t key;
        if (!pack(number, key)) {
            if (!m_other.contains(number)) m_other.insert(number, slot);
            return;
        }
        if ((m_used + 1) * 2 > m_values.size()) rehash(m_values.size() * 2);
        place(key, slot);
    }

  private:
    static bool pack(const QString& number, std::uint64_t& key) {
        const qsizetype n = number.size();
        if (n > 8) return false;
        std::uint64_t k = static_cast<std::uint64_t>(n) << 56;
        const QChar* data = number.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = data[i].unicode();
            if (u > 0x7F) return false;
            k |= static_cast<std::uint64_t>(u) << (7 * i);
        }
        key = k;
        return true;
    }

    std::size_t slotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 40) & m_mask;
    }

    void place(std::uint64_t key, int slot) {
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            if (m_values[i] < 0) {
                m_keys[i] = key;
                m_values[i] = slot;
                ++m_used;
                return;
            }
            if (m_keys[i] == key) return;
        }
    }

    void rehash(std::size_t size) {
        std::size_t capacity = 1;
        while (capacity < size) capacity <<= 1;
        std::vector<std::uint64_t> keys = std::move(m_keys);
        std::vector<int> values = std::move(m_values);
        m_keys.assign(capacity, 0);
        m_values.assign(capacity, -1);
        m_mask = capacity - 1;
        m_used = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] >= 0) place(keys[i], values[i]);
        }
    }

    std::vector<std::uint64_t> m_keys;
    std::vector<int> m_values;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    QHash<QString, int> m_other;
};

// The first account of the list with each number, and the two types the reports look at.
class AccountIndex {
  public:
    explicit AccountIndex(const std::vector<AccountItem>& accounts)
        : m_numbers(accounts.size()), m_revenue(accounts.size(), 0), m_expense(accounts.size(), 0) {
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            m_numbers.insert(accounts[i].accountNumber, static_cast<int>(i));
            m_revenue[i] = accounts[i].accountType == QLatin1String("REVENUE");
            m_expense[i] = accounts[i].accountType == QLatin1String("EXPENSE");
        }
    }
    int find(const QString& number) const { return m_numbers.find(number); }
    bool isRevenue(int i) const { return i >= 0 && m_revenue[static_cast<std::size_t>(i)]; }
    bool isExpense(int i) const { return i >= 0 && m_expense[static_cast<std::size_t>(i)]; }

    // Revenue booking: credit account of type REVENUE; expense booking: debit account of type
    // EXPENSE. Both can hold.
    bool isRevenueBooking(const JournalEntry& e) const { return isRevenue(find(e.creditAccount)); }
    bool isExpenseBooking(const JournalEntry& e) const { return isExpense(find(e.debitAccount)); }

  private:
    NumberIndex m_numbers;
    std::vector<char> m_revenue;
    std::vector<char> m_expense;
};

bool categoryThenText(const QString& categoryA, const QString& textA, const QString& categoryB,
                      const QString& textB) {
    const bool incomeA = categoryA == kIncome;
    const bool incomeB = categoryB == kIncome;
    if (incomeA != incomeB) return incomeA;
    return textA < textB;  // ordinal, by UTF-16 code units
}

}  // namespace

EuerResult ReportingService::computeEuer(const std::vector<AccountItem>& accounts,
                                         const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    const std::size_t n = accounts.size();

    std::vector<EuerLineSummary> lines;
    QHash<QString, int> lineByKey;
    std::vector<EuerAccountDetailRow> rows;
    // Per account of one side: its line and its account row, found at first use.
    struct SideSlots {
        std::vector<int> line;
        std::vector<int> row;
    };
    SideSlots incomeSlots{std::vector<int>(n, -1), std::vector<int>(n, -1)};
    SideSlots expenseSlots{std::vector<int>(n, -1), std::vector<int>(n, -1)};

    auto add = [&](Side side, int account, const JournalEntry& e) {
        const bool income = side == Side::Income;
        SideSlots& sideSlots = income ? incomeSlots : expenseSlots;
        const auto a = static_cast<std::size_t>(account);
        const QString& category = income ? kIncome : kExpense;
        if (sideSlots.line[a] < 0) {
            const AccountItem& item = accounts[a];
            const QString line = !item.euerLine.isEmpty() ? item.euerLine
                                 : income                 ? QStringLiteral("Anlage EÜR Zeile 14")
                                                          : QStringLiteral("Anlage EÜR Zeile 37");
            const QString key = line + kEnDashSeparator + item.name;
            auto it = lineByKey.constFind(key);
            if (it == lineByKey.cend()) {
                it = lineByKey.insert(key, static_cast<int>(lines.size()));
                lines.push_back(EuerLineSummary{key, category, 0.0, 0});
            }
            sideSlots.line[a] = it.value();
            sideSlots.row[a] = static_cast<int>(rows.size());
            rows.push_back(EuerAccountDetailRow{item.accountNumber, item.name, line, category, 0,
                                                0.0, 0.0, 0.0});
        }
        EuerLineSummary& summary = lines[static_cast<std::size_t>(sideSlots.line[a])];
        summary.category = category;  // a line shared across categories takes the last one
        summary.count += 1;
        summary.net = roundCents(summary.net + e.netAmount);
        EuerAccountDetailRow& row = rows[static_cast<std::size_t>(sideSlots.row[a])];
        row.count += 1;
        row.net = roundCents(row.net + e.netAmount);
        row.tax = roundCents(row.tax + e.taxAmount);
        row.gross = roundCents(row.gross + e.grossAmount);
    };

    for (const JournalEntry& e : entries) {
        const int credit = index.find(e.creditAccount);
        if (index.isRevenue(credit)) add(Side::Income, credit, e);
        const int debit = index.find(e.debitAccount);
        if (index.isExpense(debit)) add(Side::Expense, debit, e);
    }

    std::sort(lines.begin(), lines.end(), [](const EuerLineSummary& a, const EuerLineSummary& b) {
        return categoryThenText(a.category, a.key, b.category, b.key);
    });
    std::sort(rows.begin(), rows.end(),
              [](const EuerAccountDetailRow& a, const EuerAccountDetailRow& b) {
                  return categoryThenText(a.category, a.accountNumber, b.category, b.accountNumber);
              });

    double income = 0.0;
    double expense = 0.0;
    for (const EuerLineSummary& line : lines) {
        (line.category == kIncome ? income : expense) += line.net;
    }
    EuerResult result;
    result.accountDetails = std::move(rows);
    result.lines = std::move(lines);
    result.totalIncomeNet = roundCents(income);
    result.totalExpenseNet = roundCents(expense);
    result.profitNet = roundCents(result.totalIncomeNet - result.totalExpenseNet);
    return result;
}

UstvaResult ReportingService::computeUstva(const std::vector<AccountItem>& accounts,
                                           const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    double base81 = 0, tax81 = 0, base86 = 0, tax86 = 0, base21 = 0, base46 = 0, tax46 = 0,
           base66 = 0, tax66 = 0;

    for (const JournalEntry& e : entries) {
        const bool revenue = index.isRevenueBooking(e);
        const bool expense = index.isExpenseBooking(e);
        if (e.taxCase == QLatin1String("REVERSE_CHARGE")) {
            // Signed, so that a reversal cancels its booking.
            const double net = e.netAmount;
            const double tax = e.taxAmount != 0.0 ? e.taxAmount : roundCents(net * 0.19);
            if (revenue) base21 += net;
            // The seller of a § 13b service owes no tax: only the recipient's side (an expense,
            // or a booking of unknown kind) carries KZ 46.
            if (!revenue || expense) {
                base46 += net;
                tax46 += tax;
            }
            if (expense) {
                base66 += net;
                tax66 += tax;
            }
        } else if (revenue) {
            if (e.taxCase == QLatin1String("STANDARD") || e.taxRate >= 18.0) {
                base81 += e.netAmount;
                tax81 += e.taxAmount;
            } else if (e.taxCase == QLatin1String("REDUCED") || e.taxRate >= 6.0) {
                base86 += e.netAmount;
                tax86 += e.taxAmount;
            }
        } else if (expense && e.taxAmount != 0.0) {
            base66 += e.netAmount;
            tax66 += e.taxAmount;
        }
    }

    for (double* sum :
         {&base81, &tax81, &base86, &tax86, &base21, &base46, &tax46, &base66, &tax66}) {
        *sum = roundCents(*sum);
    }
    UstvaResult result;
    result.vatOutputTotal = roundCents(tax81 + tax86 + tax46);
    result.inputTaxTotal = tax66;
    result.payableAmount = roundCents(result.vatOutputTotal - result.inputTaxTotal);
    const double base83 = roundCents(base81 + base86 + base21 + base46);
    result.lines = {
        {QStringLiteral("81"), QStringLiteral("Steuerpflichtige Umsätze zum Steuersatz von 19 %"),
         base81, tax81},
        {QStringLiteral("86"), QStringLiteral("Steuerpflichtige Umsätze zum Steuersatz von 7 %"),
         base86, tax86},
        {QStringLiteral("21"),
         QStringLiteral("Nicht steuerbare sonstige Leistungen gem. § 18b Satz 1 Nr. 2 UStG "
                        "(Reverse Charge EU)"),
         base21, 0.0},
        {QStringLiteral("46"),
         QStringLiteral("Umsatzsteuer auf steuerpflichtige Leistungen / Auslandsrechnungen "
                        "(§ 13b UStG)"),
         base46, tax46},
        {QStringLiteral("66"),
         QStringLiteral("Abziehbare Vorsteuerbeträge aus Rechnungen von anderen Unternehmern"),
         base66, -tax66},
        {QStringLiteral("83"),
         QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung / Überschuss (-)"), base83,
         result.payableAmount},
    };
    return result;
}

std::vector<SusaAccountRow> ReportingService::computeSusa(
    const std::vector<AccountItem>& accounts, const std::vector<JournalEntry>& entries) {
    struct Slot {
        const QString* number;
        int account;  // first account with the number, or -1
        double credit = 0.0;
        double debit = 0.0;
    };
    std::vector<Slot> moved;
    moved.reserve(accounts.size() + 8);
    NumberIndex index(accounts.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (index.find(accounts[i].accountNumber) >= 0) continue;
        index.insert(accounts[i].accountNumber, static_cast<int>(moved.size()));
        moved.push_back(Slot{&accounts[i].accountNumber, static_cast<int>(i)});
    }
    auto slotFor = [&](const QString& number) -> Slot& {
        int s = index.find(number);
        if (s < 0) {
            s = static_cast<int>(moved.size());
            index.insert(number, s);
            moved.push_back(Slot{&number, -1});
        }
        return moved[static_cast<std::size_t>(s)];
    };

    for (const JournalEntry& e : entries) {
        Slot& debit = slotFor(e.debitAccount);
        debit.debit = roundCents(debit.debit + e.grossAmount);
        Slot& credit = slotFor(e.creditAccount);
        credit.credit = roundCents(credit.credit + e.grossAmount);
    }

    std::vector<SusaAccountRow> rows;
    for (const Slot& slot : moved) {
        if (slot.debit == 0.0 && slot.credit == 0.0) continue;
        const QString name = slot.account >= 0
                                 ? accounts[static_cast<std::size_t>(slot.account)].name
                                 : QStringLiteral("Sachkonto ") + *slot.number;
        rows.push_back(SusaAccountRow{*slot.number, name, slot.debit, slot.credit,
                                      roundCents(slot.debit - slot.credit)});
    }
    std::sort(rows.begin(), rows.end(), [](const SusaAccountRow& a, const SusaAccountRow& b) {
        return a.accountNumber < b.accountNumber;
    });
    return rows;
}

std::vector<BwaMonthRow> ReportingService::computeMonthlyBwa(
    const std::vector<AccountItem>& accounts, int year, const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    // Material and goods purchases: numbers beginning with 3 (SKR03) or 5 (SKR04).
    std::vector<char> material(accounts.size(), 0);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const QString& number = accounts[i].accountNumber;
        material[i] = number.startsWith(QLatin1Char('3')) || number.startsWith(QLatin1Char('5'));
    }
    double revenue[12] = {}, materialCost[12] = {}, other[12] = {};
    const QString yearPrefix = QString::number(year) + QLatin1Char('-');
    const qsizetype p = yearPrefix.size();

    for (const JournalEntry& e : entries) {
        // The month prefix "yyyy-MM-": a month without its leading zero matches none.
        const QString& date = e.bookingDate;
        if (date.size() < p + 3 || !date.startsWith(yearPrefix)) continue;
        const char16_t tens = date.at(p).unicode();
        const char16_t ones = date.at(p + 1).unicode();
        if (date.at(p + 2) != QLatin1Char('-') || tens < u'0' || tens > u'9' || ones < u'0' ||
            ones > u'9') {
            continue;
        }
        const int month = (tens - u'0') * 10 + (ones - u'0');
        if (month < 1 || month > 12) continue;
        const int m = month - 1;
        if (index.isRevenue(index.find(e.creditAccount))) revenue[m] += e.netAmount;
        const int debit = index.find(e.debitAccount);
        if (index.isExpense(debit)) {
            (material[static_cast<std::size_t>(debit)] ? materialCost[m] : other[m]) += e.netAmount;
        }
    }

    const QLocale german(QLocale::German, QLocale::Germany);
    std::vector<BwaMonthRow> months;
    months.reserve(12);
    for (int m = 0; m < 12; ++m) {
        BwaMonthRow row;
        row.monthName = german.monthName(m + 1, QLocale::LongFormat);
        row.revenue = roundCents(revenue[m]);
        row.materialCost = roundCents(materialCost[m]);
        row.operatingCosts = roundCents(other[m]);
        row.grossProfit = roundCents(row.revenue - row.materialCost);
        row.operatingResult = roundCents(row.grossProfit - row.operatingCosts);
        months.push_back(std::move(row));
    }
    return months;
}

namespace {

ElsterFormField field(const QString& section, const QString& code, const QString& label,
                      const QString& hint, double value, bool highlight = false) {
    return ElsterFormField{section, code, label, hint, value, money::commaAmount(value), highlight};
}

}  // namespace

std::vector<ElsterFormField> ReportingService::computeElsterTransferSheet(
    const std::vector<AssetItem>& assets, const EuerResult& euer, const CompanySettings& settings,
    const std::vector<UstvaLineSummary>& ustvaLines, int year) {
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const QString y = QString::number(year);
    const QString ustva = QStringLiteral("USTVA");
    std::vector<ElsterFormField> fields;

    for (const UstvaLineSummary& line : ustvaLines) {
        const QString& code = line.code;
        if (smallBusiness) {
            // Not only a positive tax: a period holding a reversal shows its correction.
            if (code == QLatin1String("46") && line.tax != 0.0) {
                fields.push_back(field(
                    ustva, QStringLiteral("KZ 46 / 47"),
                    QStringLiteral("Umsatzsteuer aus § 13b UStG (Auslandsrechnungen / Reverse "
                                   "Charge)"),
                    QStringLiteral("Auch als Kleinunternehmer abzuführende USt (Netto-Basis: ") +
                        money::commaAmount(line.base) + QStringLiteral(" €)"),
                    line.tax, true));
            }
            continue;
        }
        if (code == QLatin1String("81") || code == QLatin1String("86")) {
            fields.push_back(
                field(ustva, QStringLiteral("KZ ") + code,
                      line.description + QStringLiteral(" – Bemessungsgrundlage (Netto)"),
                      QStringLiteral("In Mein ELSTER im Feld KZ ") + code +
                          QStringLiteral(" eintragen (volle Euro / Kommawert). "
                                         "Zugehörige Steuer: ") +
                          money::commaAmount(line.tax) + QStringLiteral(" €"),
                      line.base));
        } else if (code == QLatin1String("21")) {
            fields.push_back(field(ustva, QStringLiteral("KZ 21"), line.description,
                                   QStringLiteral("Steuerfreie / nicht steuerbare EU-Leistungen "
                                                  "(Netto)"),
                                   line.base));
        } else if (code == QLatin1String("46")) {
            fields.push_back(field(ustva, QStringLiteral("KZ 46"), line.description,
                                   QStringLiteral("Steuerbetrag § 13b UStG (Netto-Basis: ") +
                                       money::commaAmount(line.base) + QStringLiteral(" €)"),
                                   line.tax));
        } else if (code == QLatin1String("66")) {
            // The line carries the input tax negated; the portal wants it positive, and a
            // reversal's correction stays negative.
            fields.push_back(field(ustva, QStringLiteral("KZ 66"), line.description,
                                   QStringLiteral("Vorsteuerbetrag positiv in Mein ELSTER KZ 66 "
                                                  "eintragen (Netto-Vorsteuerbasis: ") +
                                       money::commaAmount(line.base) + QStringLiteral(" €)"),
                                   -line.tax + 0.0));  // + 0.0: no -0.0
        } else if (code == QLatin1String("83")) {
            fields.push_back(field(ustva, QStringLiteral("KZ 83"), line.description,
                                   QStringLiteral("Kontrollwert aus Mein ELSTER (wird im "
                                                  "Formular meist automatisch berechnet)"),
                                   line.tax, true));
        }
    }

    // EÜR lines grouped by their form line, in order of first appearance.
    struct Group {
        QString formLine;
        double sum = 0.0;
    };
    std::vector<Group> incomeGroups;
    std::vector<Group> expenseGroups;
    for (const EuerLineSummary& line : euer.lines) {
        const qsizetype dash = line.key.indexOf(QChar(0x2013));
        const QString formLine = (dash < 0 ? line.key : line.key.left(dash)).trimmed();
        std::vector<Group>& groups = line.category == kIncome ? incomeGroups : expenseGroups;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.formLine == formLine; });
        if (it == groups.end()) {
            groups.push_back(Group{formLine, 0.0});
            it = groups.end() - 1;
        }
        it->sum = roundCents(it->sum + line.net);
    }
    auto groupFields = [&](const std::vector<Group>& groups, const QString& section,
                           const QString& hint) {
        for (const Group& g : groups) {
            QString code = g.formLine;
            const qsizetype at = code.indexOf(QStringLiteral("Anlage EÜR "));
            if (at >= 0) code.remove(at, 11);
            fields.push_back(field(section, code, g.formLine, hint, g.sum));
        }
    };
    const QString income = QStringLiteral("EUER_EINNAHMEN");
    const QString expense = QStringLiteral("EUER_AUSGABEN");
    if (incomeGroups.empty()) {
        fields.push_back(field(
            income, smallBusiness ? QStringLiteral("Zeile 11") : QStringLiteral("Zeile 14"),
            smallBusiness ? QStringLiteral("Betriebseinnahmen als Kleinunternehmer (§ 19 Abs. 1 "
                                           "UStG)")
                          : QStringLiteral("Umsatzsteuerpflichtige Betriebseinnahmen (Netto)"),
            QStringLiteral("Keine Betriebseinnahmen im gewählten Zeitraum"), 0.0));
    } else {
        groupFields(
            incomeGroups, income,
            QStringLiteral("Anlage EÜR ") + y + QStringLiteral(" – Abschnitt Betriebseinnahmen"));
    }
    if (expenseGroups.empty()) {
        fields.push_back(field(expense, QStringLiteral("Zeile 37"),
                               QStringLiteral("Übrige unbeschränkt abziehbare Betriebsausgaben"),
                               QStringLiteral("Keine Betriebsausgaben im gewählten Zeitraum"),
                               0.0));
    } else {
        groupFields(
            expenseGroups, expense,
            QStringLiteral("Anlage EÜR ") + y + QStringLiteral(" – Abschnitt Betriebsausgaben"));
    }

    const QString result = QStringLiteral("EUER_ERGEBNIS");
    fields.push_back(field(result, QStringLiteral("Summe Einnahmen"),
                           QStringLiteral("Summe der Betriebseinnahmen (Anlage EÜR)"),
                           QStringLiteral("Kontrollsumme Betriebseinnahmen in Mein ELSTER"),
                           euer.totalIncomeNet));
    fields.push_back(field(result, QStringLiteral("Summe Ausgaben"),
                           QStringLiteral("Summe der Betriebsausgaben (Anlage EÜR)"),
                           QStringLiteral("Kontrollsumme Betriebsausgaben in Mein ELSTER"),
                           euer.totalExpenseNet));
    fields.push_back(field(result, QStringLiteral("Zeile 96"),
                           QStringLiteral("Steuerpflichtiger Gewinn / Verlust (Anlage EÜR)"),
                           QStringLiteral("Übertrag in Hauptvordruck ESt 1 A / Anlage S bzw. "
                                          "Anlage G in Mein ELSTER"),
                           euer.profitNet, true));

    double afa = 0.0;
    double rest = 0.0;
    for (const AssetItem& asset : assets) {
        afa += asset.annualAfaForYear(year);
        rest += asset.bookValueAtEndOfYear(year);
    }
    const QString aveur = QStringLiteral("AVEUR");
    fields.push_back(field(
        aveur, QStringLiteral("AVEÜR AfA"),
        QStringLiteral("Absetzungen für Abnutzung (AfA) ") + y + QStringLiteral(" gesamt"),
        QString::number(assets.size()) + QStringLiteral(" Anlagegut/Anlagegüter im Verzeichnis"),
        roundCents(afa)));
    fields.push_back(field(
        aveur, QStringLiteral("AVEÜR Restwert"),
        QStringLiteral("Buchwert am Ende des Gewinnermittlungszeitraums (") + y + QLatin1Char(')'),
        QStringLiteral("Anlage AVEÜR – Restbuchwert zum 31.12.") + y, roundCents(rest)));
    return fields;
}

QByteArray ReportingService::buildElsterXml(const std::vector<ElsterFormField>& fields,
                                            const QString& periodCode, const QString& periodLabel,
                                            const CompanySettings& settings, int year,
                                            const QDateTime& createdAt) {
    using filetext::xmlEscape;
    QString xml;
    xml.reserve(1024 + static_cast<qsizetype>(fields.size()) * 400);
    auto line = [&xml](int level, const QString& text) {
        xml += QString(level * 2, QLatin1Char(' ')) + text + QLatin1Char('\n');
    };
    auto element = [&line](int level, const QString& name, const QString& text) {
        line(level, QLatin1Char('<') + name + QLatin1Char('>') + text + QStringLiteral("</") +
                        name + QLatin1Char('>'));
    };

    line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    line(0, QStringLiteral("<ElsterTransferpaket version=\"1.0\" software=\"") +
                xmlEscape(QString::fromLatin1(identity::kDisplayName)) +
                QStringLiteral("\" erstelltAm=\"") + xmlEscape(isoTimestamp(createdAt)) +
                QStringLiteral("\">"));
    line(1, QStringLiteral("<Steuerpflichtiger>"));
    element(2, QStringLiteral("Unternehmen"), xmlEscape(settings.companyName));
    element(2, QStringLiteral("Inhaber"), xmlEscape(settings.ownerName));
    element(2, QStringLiteral("Steuernummer"), xmlEscape(settings.taxNumber));
    element(2, QStringLiteral("UStIdNr"), xmlEscape(settings.vatId));
    element(2, QStringLiteral("Besteuerungsart"), xmlEscape(settings.taxMode));
    element(2, QStringLiteral("Kontenrahmen"), xmlEscape(settings.chartOfAccounts));
    line(1, QStringLiteral("</Steuerpflichtiger>"));
    line(1, QStringLiteral("<Zeitraum>"));
    element(2, QStringLiteral("Jahr"), QString::number(year));
    element(2, QStringLiteral("PeriodeCode"), xmlEscape(periodCode));
    element(2, QStringLiteral("Bezeichnung"), xmlEscape(periodLabel));
    line(1, QStringLiteral("</Zeitraum>"));
    line(1, QStringLiteral("<FormularKennzahlen>"));
    for (const ElsterFormField& f : fields) {
        line(2, QStringLiteral("<Feld bereich=\"") + xmlEscape(f.sectionKey) +
                    QStringLiteral("\" kennzahl=\"") + xmlEscape(f.codeLabel) +
                    QStringLiteral("\">"));
        element(3, QStringLiteral("Bezeichnung"), xmlEscape(f.label));
        element(3, QStringLiteral("WertBetrag"), money::pointAmount(f.value));
        element(3, QStringLiteral("WertElsterFormat"), xmlEscape(f.valueText));
        if (!f.hint.isEmpty()) element(3, QStringLiteral("Hinweis"), xmlEscape(f.hint));
        line(2, QStringLiteral("</Feld>"));
    }
    line(1, QStringLiteral("</FormularKennzahlen>"));
    line(0, QStringLiteral("</ElsterTransferpaket>"));
    return xml.toUtf8();
}

QString ReportingService::exportElsterXml(const std::vector<ElsterFormField>& fields,
                                          const QString& periodCode, const QString& periodLabel,
                                          const CompanySettings& settings, const QString& path,
                                          int year, const QDateTime& createdAt) {
    filetext::writeFileAtomically(
        path, buildElsterXml(fields, periodCode, periodLabel, settings, year, createdAt));
    return path;
}

QByteArray ReportingService::buildDatevBuchungsstapelCsv(const std::vector<JournalEntry>& entries,
                                                         const std::vector<AccountItem>& accounts,
                                                         const CompanySettings& settings, int year,
                                                         const QDateTime& createdAt) {
    using filetext::datevQuoted;
    const AccountIndex index(accounts);
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const QString y = QString::number(year);
    const QString chart = settings.chartOfAccounts == QLatin1String("SKR04")
                              ? QStringLiteral("\"04\"")
                              : QStringLiteral("\"03\"");
    QString text;
    text.reserve(600 + static_cast<qsizetype>(entries.size()) * 160);
    text += QStringLiteral("\"EXTF\";700;21;\"Buchungsstapel\";12;") +
            createdAt.toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
            QStringLiteral(";;\"KQ\";\"") + QString::fromLatin1(identity::kDisplayName) +
            QStringLiteral("\";\"\";10001;10001;") + y + QStringLiteral("0101;4;") + y +
            QStringLiteral("0101;") + y + QStringLiteral("1231;\"Export ") + y +
            QStringLiteral("\";\"KQ\";1;0;0;\"EUR\";;;;\"\";") + chart + QStringLiteral(";;\n");
    text += QStringLiteral(
        "Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;Kurs;Basis-Umsatz;"
        "WKZ Basis-Umsatz;Konto;Gegenkonto (ohne BU-Schlüssel);BU-Schlüssel;Belegdatum;"
        "Belegfeld 1;Belegfeld 2;Skonto;Buchungstext;Postensperre;Diverse Adressnummer;"
        "Geschäftspartnerbank;Sachverhalt;Zinssperre;Beleglink;Beleginfo - Art 1;"
        "Beleginfo - Inhalt 1;Festschreibung\n");

    for (const JournalEntry& e : entries) {
        const QString buKey =
            filetext::mappedDatevBuKey(filetext::datevBuKeyByTaxCase(e, smallBusiness),
                                       index.isRevenueBooking(e), index.isExpenseBooking(e));
        const QString docNumber = datevQuoted(filetext::datevControlsAsBlanks(e.docNumber));
        text += money::commaAmount(std::fabs(e.grossAmount));
        text += e.grossAmount >= 0.0 ? QLatin1String(";\"S\";\"EUR\";;;;")
                                     : QLatin1String(";\"H\";\"EUR\";;;;");
        text += e.debitAccount + QLatin1Char(';') + e.creditAccount + QLatin1Char(';');
        text += datevQuoted(buKey) + QLatin1Char(';') + filetext::datevBelegdatum(e.bookingDate) +
                QLatin1Char(';') + docNumber + QStringLiteral(";;;");
        text += QLatin1Char('"') + filetext::datevBookingText(e.description) +
                QStringLiteral("\";0;;;;;;\"Beleg\";") + docNumber + QLatin1Char(';');
        text += e.isLocked ? QLatin1String("1\n") : QLatin1String("0\n");
    }
    return filetext::singleByteEncoded(text);
}

QString ReportingService::exportDatevBuchungsstapelCsv(const std::vector<JournalEntry>& entries,
                                                       const std::vector<AccountItem>& accounts,
                                                       const CompanySettings& settings,
                                                       const QString& path, int year,
                                                       const QDateTime& createdAt) {
    filetext::writeFileAtomically(
        path, buildDatevBuchungsstapelCsv(entries, accounts, settings, year, createdAt));
    return path;
}

}  // namespace kassolto
