/*
 * Turns bookings and a chart of accounts into four German reports (EÜR, UStVA, SuSa and the
 * monthly BWA), and from their figures into an ELSTER transfer sheet, an XML file and a DATEV CSV
 * file. A compute call builds an index of the accounts, creates one or more sum objects, lets feed
 * pass the bookings through them, and then calls finish to get the rows. The sums hold references
 * to the accounts and the index, so these have to be created first and stay alive until finish
 * returns. The transfer sheet works on finished results: it finds UStVA lines by their code text
 * and EÜR lines by the part of the key before the dash. The build functions return bytes, and the
 * export functions hand those bytes to the file writer.
 */
#include "services/reporting_service.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "models/app_identity.h"
#include "models/clock.h"
#include "models/money.h"
#include "models/quick_text.h"
#include "services/file_text.h"

namespace kassolto {

namespace {

using money::roundCents;

// These two texts are stored in the result rows as well as compared here: categoryThenText, the
// EÜR totals and the transfer sheet's grouping test for kIncome and treat everything else as
// expense.
const QString kIncome = QStringLiteral("INCOME");
const QString kExpense = QStringLiteral("EXPENSE");
// computeElsterTransferSheet cuts line keys at the first U+2013, so the dash in this separator and
// the one searched for there have to stay the same character.
const QString kEnDashSeparator = QStringLiteral(" – ");

// The EÜR side a booking counts on: its revenue credit, its expense debit, or both.
enum class Side { Income, Expense };

// Account numbers -> slot, built once per call. Short ASCII numbers (every chart number) are
// packed into one integer and found in an open-addressing table without hashing text; anything
// else goes through a QHash. It pays: with a QHash<QString, int> (or one keyed by the packed
// integer) a keystroke's recomputation in bench/report_bench takes about a third longer.
class NumberIndex {
  public:
    // Twice the expected count keeps the table at most half full without growing: 100 accounts ask
    // for 200 slots, which rehash rounds up to 256. Small or empty charts get 64.
    explicit NumberIndex(std::size_t expected = 0) {
        rehash(std::max<std::size_t>(64, expected * 2));
    }

    // Returns -1 for an unknown number. The probe loop has no end condition of its own; it stops
    // because insert keeps at least half of the slots free.
    int find(const QString& number) const {
        std::uint64_t key;
        if (!pack(number, key)) {
            const auto it = m_other.constFind(number);
            return it == m_other.cend() ? -1 : it.value();
        }
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            // A free slot is recognised by its negative value and not by its key, because the
            // empty number packs to key 0, which is also what unused keys hold. Stored slots
            // therefore have to be zero or greater.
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
        // Growing comes before placing, so that a free slot is there to end the probe. With 64
        // slots the 33rd number triggers it: (32 + 1) * 2 = 66 > 64, and the table doubles to 128.
        // The test does not look whether the number is already present, so a repeated one can
        // cause the growth a little early.
        if ((m_used + 1) * 2 > m_values.size()) rehash(m_values.size() * 2);
        place(key, slot);
    }

  private:
    // Packs up to eight 7-bit characters into the low 56 bits and the length into the top byte, so
    // different numbers cannot share a key. "84" becomes 0x38 | 0x34 << 7 = 0x1A38, with 2 in the
    // top byte. Longer or non-ASCII numbers return false and leave key unset, so callers may read
    // it only after true.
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

    // The multiplication wraps around 64 bits and carries differences in the low characters up
    // into the high bits, which the shift then picks out. Masking replaces a modulo and works only
    // because the capacity is a power of two.
    std::size_t slotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 40) & m_mask;
    }

    // Walks from the key's home slot to the first free one, wrapping at the end of the table.
    // Meeting the same key first leaves the older slot in place, which is how insert keeps the
    // first account for a duplicate number.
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

    // Rounds the size up to a power of two, as slotOf needs for its mask, and then places the old
    // entries again, since their home slots depend on that mask. In the constructor there are no
    // old entries, so it just allocates.
    void rehash(std::size_t size) {
        std::size_t capacity = 1;
        while (capacity < size) capacity <<= 1;
        // The old contents are moved out before assign overwrites the members. m_used goes back to
        // 0 because place counts each entry again.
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
    // Runs parallel to m_keys; -1 marks a free slot, whatever the key beside it says.
    std::vector<int> m_values;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    // Takes the numbers that pack refuses: more than eight characters, or a character beyond
    // ASCII. A given number goes to the same container on insert and on find, as both ask pack
    // first.
    QHash<QString, int> m_other;
};

// The first account of the list with each number, and the two types the reports look at.
class AccountIndex {
  public:
    explicit AccountIndex(const std::vector<AccountItem>& accounts)
        : m_numbers(accounts.size()), m_revenue(accounts.size(), 0), m_expense(accounts.size(), 0) {
        // Slots are positions in the accounts vector, so the vector must not be reordered while
        // the index is in use. For a duplicate number the later account still gets its type flags,
        // but find does not lead to it.
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            m_numbers.insert(accounts[i].accountNumber, static_cast<int>(i));
            m_revenue[i] = accounts[i].accountType == QLatin1String("REVENUE");
            m_expense[i] = accounts[i].accountType == QLatin1String("EXPENSE");
        }
    }
    int find(const QString& number) const { return m_numbers.find(number); }
    // Accepts the -1 that find returns for an unknown number and answers false, so a booking on an
    // account outside the chart counts as neither revenue nor expense.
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

// Puts income ahead of the other category and orders by text within each. Account numbers are
// compared as text too, so "1000" comes before "400".
bool categoryThenText(const QString& categoryA, const QString& textA, const QString& categoryB,
                      const QString& textB) {
    const bool incomeA = categoryA == kIncome;
    const bool incomeB = categoryB == kIncome;
    if (incomeA != incomeB) return incomeA;
    return textA < textB;  // ordinal, by UTF-16 code units
}

constexpr std::int64_t kCentLimit = 100'000'000'000;  // a billion euros

// A booked amount, and its cents when it is a whole number of cents below the limit (the
// double nearest those cents), as most are.
struct Amount {
    double value = 0.0;
    std::int64_t cents = 0;
    // When false, cents must not be used as the amount: it is then either 0 (beyond the limit) or
    // merely the nearest cent.
    bool whole = false;
};

Amount amountOf(double value) {
    Amount a{value, 0, false};
    const double c = value * 100.0;
    // The limit is tested before the cast because converting a double that does not fit into an
    // integer is undefined. A NaN fails the comparison as well and stays not whole.
    if (std::fabs(c) < static_cast<double>(kCentLimit)) {
        // The cast cuts towards zero, so the half is added with the sign of the amount: -12.5
        // becomes -13.0 and then -13.
        a.cents = static_cast<std::int64_t>(c + (c < 0.0 ? -0.5 : 0.5));
        a.whole = static_cast<double>(a.cents) / 100.0 == value;
    }
    return a;
}

// A sum rounded to cents after every addition, the same double as sum = roundCents(sum + x)
// from 0.0 gives. While the amounts are whole cents and the sum stays below the limit, that is
// the exact sum of the cents (the errors of the doubles stay far below half a cent, and
// x = -sum gives +0.0 on both routes), kept as an integer; past that, the double route.
class CentSum {
  public:
    // Starts on the integer route and leaves it for good at the first amount that is not whole
    // cents or that would take the sum to the limit. Whole amounts added after that also take the
    // rounding route.
    void add(const Amount& x) {
        if (m_exact) {
            const std::int64_t next = m_cents + x.cents;
            if (x.whole && next < kCentLimit && next > -kCentLimit) {
                m_cents = next;
                return;
            }
            // value() has to be read while m_exact is still true, since it then converts m_cents.
            // With the two lines swapped it would return the unused m_value, and the sum so far
            // would be lost.
            m_value = value();
            m_exact = false;
        }
        m_value = roundCents(m_value + x.value);
    }
    double value() const { return m_exact ? static_cast<double>(m_cents) / 100.0 : m_value; }

  private:
    // Holds the sum only while m_exact is true; afterwards m_value does, and this stays at its
    // last integer state.
    std::int64_t m_cents = 0;
    double m_value = 0.0;
    bool m_exact = true;
};

// One booking as the sums take it: the slots of its two accounts (-1 when not in the chart)
// and its amounts.
struct Booking {
    // A reference, so a Booking is valid only as long as the entry it was made from. SusaSums
    // relies on that entry being the caller's own object and not a copy.
    const JournalEntry& entry;
    int debit;
    int credit;
    Amount net;
    Amount tax;
    Amount gross;
};

// The reports below are sums fed one booking at a time, so that one pass over the bookings can
// feed several of them.

class EuerSums {
  public:
    // Keeps references to both arguments, which have to outlive the object. The slot tables have
    // one cell per account, and -1 means that no booking has reached that account on that side
    // yet.
    EuerSums(const std::vector<AccountItem>& accounts, const AccountIndex& index)
        : m_accounts(accounts),
          m_index(index),
          m_income{std::vector<int>(accounts.size(), -1), std::vector<int>(accounts.size(), -1)},
          m_expense{std::vector<int>(accounts.size(), -1), std::vector<int>(accounts.size(), -1)} {}

    void add(const Booking& b) {
        // The two tests are independent, so a booking from an EXPENSE account to a REVENUE account
        // counts once on each side. They also rule out a slot of -1, which the private add turns
        // into an array index without checking.
        if (m_index.isRevenue(b.credit)) add(Side::Income, b.credit, b);
        if (m_index.isExpense(b.debit)) add(Side::Expense, b.debit, b);
    }

    // Call it once, after the last add: it sorts the lines and rows and then moves them into the
    // result, which leaves the stored slots meaningless.
    EuerResult finish() {
        // The sums are matched to their lines and rows by position, so they have to be copied over
        // before the sorts below change that order.
        for (std::size_t i = 0; i < m_lines.size(); ++i) m_lines[i].net = m_lineNet[i].value();
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            m_rows[i].net = m_rowSums[i].net.value();
            m_rows[i].tax = m_rowSums[i].tax.value();
            m_rows[i].gross = m_rowSums[i].gross.value();
        }
        std::sort(m_lines.begin(), m_lines.end(),
                  [](const EuerLineSummary& a, const EuerLineSummary& b) {
                      return categoryThenText(a.category, a.key, b.category, b.key);
                  });
        std::sort(m_rows.begin(), m_rows.end(),
                  [](const EuerAccountDetailRow& a, const EuerAccountDetailRow& b) {
                      return categoryThenText(a.category, a.accountNumber, b.category,
                                              b.accountNumber);
                  });
        // The totals add the line nets as already rounded to cents, and the profit is taken from
        // the two rounded totals. Income of 1000.00 and expenses of 300.50 give 699.50.
        double income = 0.0;
        double expense = 0.0;
        for (const EuerLineSummary& line : m_lines) {
            (line.category == kIncome ? income : expense) += line.net;
        }
        EuerResult result;
        result.accountDetails = std::move(m_rows);
        result.lines = std::move(m_lines);
        result.totalIncomeNet = roundCents(income);
        result.totalExpenseNet = roundCents(expense);
        result.profitNet = roundCents(result.totalIncomeNet - result.totalExpenseNet);
        return result;
    }

  private:
    // Per account of one side: its line and its account row, found at first use.
    struct SideSlots {
        // Set together with row, so testing line for -1 is enough to know whether both are filled.
        std::vector<int> line;
        std::vector<int> row;
    };

    struct RowSums {
        CentSum net;
        CentSum tax;
        CentSum gross;
    };

    // Adds a booking to two levels at once: the summary line, which several accounts can share,
    // and the row of the account itself. The account slot has to be valid, which the public add
    // ensures.
    void add(Side side, int account, const Booking& b) {
        const bool income = side == Side::Income;
        SideSlots& sideSlots = income ? m_income : m_expense;
        const auto a = static_cast<std::size_t>(account);
        const QString& category = income ? kIncome : kExpense;
        // Runs at the first booking of an account on this side. Accounts without bookings
        // therefore never create a line or row, and the texts are built once per account instead
        // of once per booking.
        if (sideSlots.line[a] < 0) {
            const AccountItem& item = m_accounts[a];
            const QString line = !item.euerLine.isEmpty() ? item.euerLine
                                 : income                 ? QStringLiteral("Anlage EÜR Zeile 14")
                                                          : QStringLiteral("Anlage EÜR Zeile 37");
            // Accounts with the same form line and the same name share this key and so one summary
            // line, while each keeps its own detail row. An expense account named "Porto" without
            // a form line gets "Anlage EÜR Zeile 37 – Porto".
            const QString key = line + kEnDashSeparator + item.name;
            auto it = m_lineByKey.constFind(key);
            if (it == m_lineByKey.cend()) {
                // The size before push_back is the position the new line will get. m_lines and
                // m_lineNet have to grow together, because one index serves both.
                it = m_lineByKey.insert(key, static_cast<int>(m_lines.size()));
                m_lines.push_back(EuerLineSummary{key, category, 0.0, 0});
                m_lineNet.emplace_back();
            }
            sideSlots.line[a] = it.value();
            // The same applies here: the row number is taken before the push, and m_rowSums grows
            // in step with m_rows.
            sideSlots.row[a] = static_cast<int>(m_rows.size());
            m_rows.push_back(EuerAccountDetailRow{item.accountNumber, item.name, line, category, 0,
                                                  0.0, 0.0, 0.0});
            m_rowSums.emplace_back();
        }
        const auto l = static_cast<std::size_t>(sideSlots.line[a]);
        m_lines[l].category = category;  // a line shared across categories takes the last one
        m_lines[l].count += 1;
        m_lineNet[l].add(b.net);
        const auto r = static_cast<std::size_t>(sideSlots.row[a]);
        m_rows[r].count += 1;
        m_rowSums[r].net.add(b.net);
        m_rowSums[r].tax.add(b.tax);
        m_rowSums[r].gross.add(b.gross);
    }

    const std::vector<AccountItem>& m_accounts;
    const AccountIndex& m_index;
    std::vector<EuerLineSummary> m_lines;  // their net from m_lineNet at the end
    std::vector<CentSum> m_lineNet;
    // Line key to position in m_lines, which holds until finish sorts them.
    QHash<QString, int> m_lineByKey;
    std::vector<EuerAccountDetailRow> m_rows;  // their amounts from m_rowSums at the end
    std::vector<RowSums> m_rowSums;
    SideSlots m_income;
    SideSlots m_expense;
};

// Sorts each booking into the bases and taxes of the VAT return's codes. The sums are plain
// doubles and are rounded to cents only in finish, unlike the CentSum totals of the EÜR and SuSa.
class UstvaSums {
  public:
    explicit UstvaSums(const AccountIndex& index) : m_index(index) {}

    void add(const Booking& b) {
        const JournalEntry& e = b.entry;
        const bool revenue = m_index.isRevenue(b.credit);
        const bool expense = m_index.isExpense(b.debit);
        // Tested before the ordinary cases so that a reverse charge booking cannot slip into code
        // 81 or 86 through its tax rate.
        if (equalsAscii(e.taxCase, QLatin1String("REVERSE_CHARGE"))) {
            // Signed, so that a reversal cancels its booking.
            const double net = e.netAmount;
            // A booking that carries no tax amount gets 19 % of its net: 200.00 gives 38.00, and a
            // reversal of -200.00 gives -38.00.
            const double tax = e.taxAmount != 0.0 ? e.taxAmount : roundCents(net * 0.19);
            if (revenue) m_base21 += net;
            // The seller of a § 13b service owes no tax: only the recipient's side (an expense,
            // or a booking of unknown kind) carries KZ 46.
            if (!revenue || expense) {
                m_base46 += net;
                m_tax46 += tax;
            }
            // For an expense the same tax was added to code 46 just above, so it appears once as
            // output tax and once as input tax. On a net of 200.00 that is 38.00 on both sides,
            // and the payable amount does not change.
            if (expense) {
                m_base66 += net;
                m_tax66 += tax;
            }
        } else if (revenue) {
            // Either the tax case or the rate is enough, and the higher rate is tested first.
            // STANDARD counts for 81 whatever its rate, and a rate of 7 without a matching case
            // lands in 86. Revenue that meets neither test, such as a rate of 0 with another case,
            // appears in no line.
            if (equalsAscii(e.taxCase, QLatin1String("STANDARD")) || e.taxRate >= 18.0) {
                m_base81 += e.netAmount;
                m_tax81 += e.taxAmount;
            } else if (equalsAscii(e.taxCase, QLatin1String("REDUCED")) || e.taxRate >= 6.0) {
                m_base86 += e.netAmount;
                m_tax86 += e.taxAmount;
            }
        } else if (expense && e.taxAmount != 0.0) {
            m_base66 += e.netAmount;
            m_tax66 += e.taxAmount;
        }
    }

    // Rounds each sum first and combines the rounded values, so the printed lines add up to the
    // printed total. Taxes of 190.00 (81), 7.00 (86) and 38.00 (46) give 235.00 output tax; with
    // 50.00 input tax, 185.00 is payable.
    UstvaResult finish() const {
        const double base81 = roundCents(m_base81), tax81 = roundCents(m_tax81),
                     base86 = roundCents(m_base86), tax86 = roundCents(m_tax86),
                     base21 = roundCents(m_base21), base46 = roundCents(m_base46),
                     tax46 = roundCents(m_tax46), base66 = roundCents(m_base66),
                     tax66 = roundCents(m_tax66);
        UstvaResult result;
        result.vatOutputTotal = roundCents(tax81 + tax86 + tax46);
        result.inputTaxTotal = tax66;
        result.payableAmount = roundCents(result.vatOutputTotal - result.inputTaxTotal);
        const double base83 = roundCents(base81 + base86 + base21 + base46);
        // The six lines are present even when their amounts are zero. computeElsterTransferSheet
        // picks them by code text and skips codes it does not know, so a code changed here has to
        // change there too. With 66 negated, the tax column of the lines above 83 adds up to that
        // of 83.
        result.lines = {
            {QStringLiteral("81"),
             QStringLiteral("Steuerpflichtige Umsätze zum Steuersatz von 19 %"), base81, tax81},
            {QStringLiteral("86"),
             QStringLiteral("Steuerpflichtige Umsätze zum Steuersatz von 7 %"), base86, tax86},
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

  private:
    const AccountIndex& m_index;
    double m_base81 = 0, m_tax81 = 0, m_base86 = 0, m_tax86 = 0, m_base21 = 0, m_base46 = 0,
           m_tax46 = 0, m_base66 = 0, m_tax66 = 0;
};

// Posts each booking's gross amount to the debit side of one account and the credit side of
// another, and lists the accounts that end up with a figure. Accounts missing from the chart are
// included as well.
class SusaSums {
  public:
    explicit SusaSums(const std::vector<AccountItem>& accounts)
        : m_accounts(accounts), m_known(accounts.size()) {}

    void add(const Booking& b) {
        // slotFor may enlarge m_other and so invalidate a reference it returned earlier. Each
        // reference is therefore used up in its own statement before the next call.
        slotFor(b.debit, b.entry.debitAccount).debit.add(b.gross);
        slotFor(b.credit, b.entry.creditAccount).credit.add(b.gross);
    }

    std::vector<SusaAccountRow> finish() const {
        std::vector<SusaAccountRow> rows;
        auto addRow = [&rows](const Slot& slot, const QString& number, const QString& name) {
            const double debit = slot.debit.value();
            const double credit = slot.credit.value();
            // Drops accounts that were not booked and those whose bookings cancel within each
            // side, such as 50.00 and -50.00 in debit. An account with 50.00 on both sides stays,
            // with a balance of 0.
            if (debit == 0.0 && credit == 0.0) return;
            rows.push_back(SusaAccountRow{number, name, debit, credit, roundCents(debit - credit)});
        };
        // A later account with a duplicate number has an empty slot, because lookups lead to the
        // first one, so addRow drops it and no number is listed twice.
        for (std::size_t i = 0; i < m_known.size(); ++i) {
            addRow(m_known[i], m_accounts[i].accountNumber, m_accounts[i].name);
        }
        for (std::size_t i = 0; i < m_other.size(); ++i) {
            // The chart has no name for these, so one is made from the number: "9999" becomes
            // "Sachkonto 9999".
            addRow(m_other[i], *m_otherNumbers[i],
                   QStringLiteral("Sachkonto ") + *m_otherNumbers[i]);
        }
        // The numbers differ from row to row, so the order is the same whatever the start.
        std::sort(rows.begin(), rows.end(), [](const SusaAccountRow& a, const SusaAccountRow& b) {
            return a.accountNumber < b.accountNumber;
        });
        return rows;
    }

  private:
    struct Slot {
        CentSum credit;
        CentSum debit;
    };

    // A chart account has the slot of its first account with the number; another number one
    // of its own, made at first use.
    Slot& slotFor(int account, const QString& number) {
        if (account >= 0) return m_known[static_cast<std::size_t>(account)];
        int s = m_otherIndex.find(number);
        if (s < 0) {
            s = static_cast<int>(m_other.size());
            m_otherIndex.insert(number, s);
            m_other.emplace_back();
            // Stores the address of the string inside the booking, so number must refer to the
            // caller's data and never to a temporary. The index, the slots and this list grow
            // together and share the position s.
            m_otherNumbers.push_back(&number);
        }
        return m_other[static_cast<std::size_t>(s)];
    }

    const std::vector<AccountItem>& m_accounts;
    std::vector<Slot> m_known;
    NumberIndex m_otherIndex;
    std::vector<Slot> m_other;
    std::vector<const QString*> m_otherNumbers;  // into the bookings, which outlive the sums
};

// Spreads net amounts over the twelve months of one year. Bookings of other years and dates it
// cannot read are passed over, so callers may feed it unfiltered bookings.
class BwaSums {
  public:
    BwaSums(const std::vector<AccountItem>& accounts, const AccountIndex& index, int year)
        : m_index(index),
          m_material(accounts.size(), 0),
          m_yearPrefix(QString::number(year) + QLatin1Char('-')) {
        // Material and goods purchases: numbers beginning with 3 (SKR03) or 5 (SKR04).
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            const QString& number = accounts[i].accountNumber;
            // Flagged for each account by its number alone; add consults the flag only after the
            // account has proved to be an EXPENSE account.
            m_material[i] =
                number.startsWith(QLatin1Char('3')) || number.startsWith(QLatin1Char('5'));
        }
    }

    void add(const Booking& b) {
        const JournalEntry& e = b.entry;
        const int debit = b.debit;
        // The month prefix "yyyy-MM-": a month without its leading zero matches none.
        const QString& date = e.bookingDate;
        const qsizetype p = m_yearPrefix.size();
        // The length test comes first because the at() calls below need three characters after the
        // prefix. For 2024 the prefix "2024-" has 5 characters, so a date needs at least 8.
        if (date.size() < p + 3 || !startsWithText(date, m_yearPrefix)) return;
        const char16_t tens = date.at(p).unicode();
        const char16_t ones = date.at(p + 1).unicode();
        if (date.at(p + 2) != QLatin1Char('-') || tens < u'0' || tens > u'9' || ones < u'0' ||
            ones > u'9') {
            return;
        }
        // In "2024-03-15" the two digits are 0 and 3, which gives month 3 and array index 2.
        const int month = (tens - u'0') * 10 + (ones - u'0');
        // Two digits can also read 00 or 13 to 99, which would index outside the twelve-element
        // arrays.
        if (month < 1 || month > 12) return;
        const int m = month - 1;
        if (m_index.isRevenue(b.credit)) m_revenue[m] += e.netAmount;
        // isExpense is false for a slot of -1, so m_material is indexed only with a real account.
        if (m_index.isExpense(debit)) {
            (m_material[static_cast<std::size_t>(debit)] ? m_materialCost[m] : m_other[m]) +=
                e.netAmount;
        }
    }

    // Returns twelve rows, with zeros for months without bookings. The month names come from a
    // fixed German locale, so the user's system language has no influence.
    std::vector<BwaMonthRow> finish() const {
        const QLocale german(QLocale::German, QLocale::Germany);
        std::vector<BwaMonthRow> months;
        months.reserve(12);
        for (int m = 0; m < 12; ++m) {
            BwaMonthRow row;
            row.monthName = german.monthName(m + 1, QLocale::LongFormat);
            row.revenue = roundCents(m_revenue[m]);
            row.materialCost = roundCents(m_materialCost[m]);
            row.operatingCosts = roundCents(m_other[m]);
            // The results are worked out from the rounded figures of the row, so each row adds up
            // as shown: revenue 1000, material 300 and other costs 200 give a gross profit of 700
            // and a result of 500.
            row.grossProfit = roundCents(row.revenue - row.materialCost);
            row.operatingResult = roundCents(row.grossProfit - row.operatingCosts);
            months.push_back(std::move(row));
        }
        return months;
    }

  private:
    const AccountIndex& m_index;
    std::vector<char> m_material;
    QString m_yearPrefix;
    double m_revenue[12] = {};
    double m_materialCost[12] = {};
    double m_other[12] = {};
};

// The two overloads let feed run over a vector of entries as well as over a list of pointers to
// them. The pointers are dereferenced unchecked, so a list must not contain null.
const JournalEntry& entryOf(const JournalEntry& e) { return e; }
const JournalEntry& entryOf(const JournalEntry* e) { return *e; }

// Each booking's two accounts are looked up once, whatever number of sums it feeds.
template <typename Bookings, typename... Sums>
void feed(const AccountIndex& index, const Bookings& bookings, Sums&... sums) {
    for (const auto& booking : bookings) {
        const JournalEntry& e = entryOf(booking);
        // Lives for one round of the loop. A sum that keeps anything from it has to copy the value
        // or point into the entry itself, as SusaSums does.
        const Booking b{e,
                        index.find(e.debitAccount),
                        index.find(e.creditAccount),
                        amountOf(e.netAmount),
                        amountOf(e.taxAmount),
                        amountOf(e.grossAmount)};
        (sums.add(b), ...);
    }
}

}  // namespace

// Takes the bookings exactly as given and does not look at dates, so the caller decides the period
// by what it passes in.
EuerResult ReportingService::computeEuer(const std::vector<AccountItem>& accounts,
                                         const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    EuerSums euer(accounts, index);
    feed(index, entries, euer);
    return euer.finish();
}

// Also without a date filter: the period of the VAT return is that of the bookings passed in.
UstvaResult ReportingService::computeUstva(const std::vector<AccountItem>& accounts,
                                           const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    UstvaSums ustva(index);
    feed(index, entries, ustva);
    return ustva.finish();
}

std::vector<SusaAccountRow> ReportingService::computeSusa(
    const std::vector<AccountItem>& accounts, const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    SusaSums susa(accounts);
    feed(index, entries, susa);
    return susa.finish();
}

// Unlike the other reports this one needs the year, because BwaSums itself selects the bookings by
// date.
std::vector<BwaMonthRow> ReportingService::computeMonthlyBwa(
    const std::vector<AccountItem>& accounts, int year, const std::vector<JournalEntry>& entries) {
    const AccountIndex index(accounts);
    BwaSums bwa(accounts, index, year);
    feed(index, entries, bwa);
    return bwa.finish();
}

// The same calculation as computeEuer, but over pointers, so a selection of bookings can be summed
// without copying the entries.
EuerResult ReportingService::computeEuerOf(const std::vector<AccountItem>& accounts,
                                           const JournalEntryRefs& entries) {
    const AccountIndex index(accounts);
    EuerSums euer(accounts, index);
    feed(index, entries, euer);
    return euer.finish();
}

std::vector<BwaMonthRow> ReportingService::computeMonthlyBwaOf(
    const std::vector<AccountItem>& accounts, int year, const JournalEntryRefs& entries) {
    const AccountIndex index(accounts);
    BwaSums bwa(accounts, index, year);
    feed(index, entries, bwa);
    return bwa.finish();
}

// Returns pointers into entries, so the result is valid only while that vector lives and is not
// resized. Passing a temporary vector would leave the pointers dangling.
JournalEntryRefs ReportingService::yearBookings(const std::vector<JournalEntry>& entries,
                                                int year) {
    // The hyphen belongs to the prefix so that the whole year has to match: without it, year 202
    // would also accept "2024-01-01".
    const QString prefix = QString::number(year) + QLatin1Char('-');
    JournalEntryRefs kept;
    kept.reserve(entries.size());
    for (const JournalEntry& e : entries) {
        if (startsWithText(e.bookingDate, prefix)) kept.push_back(&e);
    }
    return kept;
}

// Gives the four reports from a single pass with one account lookup per booking. The year limits
// only the BWA; the other three cover whatever entries contains, so a full-year report needs a
// list such as yearBookings returns.
ReportSet ReportingService::computeReports(const std::vector<AccountItem>& accounts, int year,
                                           const JournalEntryRefs& entries) {
    const AccountIndex index(accounts);
    EuerSums euer(accounts, index);
    UstvaSums ustva(index);
    SusaSums susa(accounts);
    BwaSums bwa(accounts, index, year);
    feed(index, entries, euer, ustva, susa, bwa);
    return ReportSet{euer.finish(), ustva.finish(), susa.finish(), bwa.finish()};
}

namespace {

// Derives the displayed text from the number, so value and valueText cannot disagree in a field
// made here.
ElsterFormField field(const QString& section, const QString& code, const QString& label,
                      const QString& hint, double value, bool highlight = false) {
    return ElsterFormField{section, code, label, hint, value, money::commaAmount(value), highlight};
}

}  // namespace

// Builds the fields in the order they are shown: VAT return, income, expenses, result, then fixed
// assets. It books nothing itself and relies on euer and ustvaLines having been computed for the
// same period.
std::vector<ElsterFormField> ReportingService::computeElsterTransferSheet(
    const std::vector<AssetItem>& assets, const EuerResult& euer, const CompanySettings& settings,
    const std::vector<UstvaLineSummary>& ustvaLines, int year) {
    // This tax mode cuts the VAT section down to the reverse charge tax and changes the
    // placeholder used when there is no income.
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
            // Stands outside the inner test, so a small business skips the other VAT codes
            // entirely, and code 46 too when its tax is zero.
            continue;
        }
        if (code == QLatin1String("81") || code == QLatin1String("86")) {
            // For 81 and 86 the base is the value to enter, and the tax appears only in the hint.
            // For 46 and 66 below it is the other way round.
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
        // Takes back the join made in EuerSums: "Anlage EÜR Zeile 37 – Porto" is cut at the dash
        // and trimmed to "Anlage EÜR Zeile 37". Searching for the first dash means that one in an
        // account name does no harm. A key without a dash is used whole.
        const qsizetype dash = line.key.indexOf(QChar(0x2013));
        const QString formLine = (dash < 0 ? line.key : line.key.left(dash)).trimmed();
        std::vector<Group>& groups = line.category == kIncome ? incomeGroups : expenseGroups;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.formLine == formLine; });
        if (it == groups.end()) {
            groups.push_back(Group{formLine, 0.0});
            // push_back may move the vector's storage, so the iterator has to be fetched again
            // before it is used.
            it = groups.end() - 1;
        }
        it->sum = roundCents(it->sum + line.net);
    }
    auto groupFields = [&](const std::vector<Group>& groups, const QString& section,
                           const QString& hint) {
        for (const Group& g : groups) {
            QString code = g.formLine;
            // The prefix is 11 characters long, counting its final space, so "Anlage EÜR Zeile 37"
            // gives the code "Zeile 37", while the label keeps the full text. A form line without
            // the prefix is used unchanged.
            const qsizetype at = code.indexOf(QStringLiteral("Anlage EÜR "));
            if (at >= 0) code.remove(at, 11);
            fields.push_back(field(section, code, g.formLine, hint, g.sum));
        }
    };
    const QString income = QStringLiteral("EUER_EINNAHMEN");
    const QString expense = QStringLiteral("EUER_AUSGABEN");
    // An empty group still produces one field with 0.0, so the income section is never missing
    // from the sheet. The same is done for expenses below.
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
    // The three result fields take their totals from the EuerResult and do not add up the groups
    // above again.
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

    // Adds the unrounded yearly figures and rounds once for each field below. Without assets both
    // fields are still written, with 0.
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

// Builds the whole document as text in memory. The creation time is passed in and not read from
// the clock, so the caller controls that part of the output.
QByteArray ReportingService::buildElsterXml(const std::vector<ElsterFormField>& fields,
                                            const QString& periodCode, const QString& periodLabel,
                                            const CompanySettings& settings, int year,
                                            const QDateTime& createdAt) {
    using filetext::xmlEscape;
    QString xml;
    // Only an estimate to avoid repeated reallocation; longer content still fits because the
    // string grows as needed.
    xml.reserve(1024 + static_cast<qsizetype>(fields.size()) * 400);
    auto line = [&xml](int level, const QString& text) {
        xml += QString(level * 2, QLatin1Char(' ')) + text + QLatin1Char('\n');
    };
    // Writes text as it is, so callers have to escape it first. Element names are fixed words from
    // this function and need no escaping.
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
        // The amount is written twice: here from the number through pointAmount, and below as the
        // text that the field already carries.
        element(3, QStringLiteral("WertBetrag"), money::pointAmount(f.value));
        element(3, QStringLiteral("WertElsterFormat"), xmlEscape(f.valueText));
        // The hint is the one element left out when empty; the others are written even without
        // content.
        if (!f.hint.isEmpty()) element(3, QStringLiteral("Hinweis"), xmlEscape(f.hint));
        line(2, QStringLiteral("</Feld>"));
    }
    line(1, QStringLiteral("</FormularKennzahlen>"));
    line(0, QStringLiteral("</ElsterTransferpaket>"));
    // Has to stay UTF-8, because the XML declaration in the first line announces that encoding.
    return xml.toUtf8();
}

QString ReportingService::exportElsterXml(const std::vector<ElsterFormField>& fields,
                                          const QString& periodCode, const QString& periodLabel,
                                          const CompanySettings& settings, const QString& path,
                                          int year, const QDateTime& createdAt) {
    // The document is complete in memory before the writer is called, so building it cannot leave
    // a half-written file behind.
    filetext::writeFileAtomically(
        path, buildElsterXml(fields, periodCode, periodLabel, settings, year, createdAt));
    return path;
}

// Writes one header line, one line of column headings and then one line per booking. All entries
// are exported in the given order; year goes into the header only and filters nothing.
QByteArray ReportingService::buildDatevBuchungsstapelCsv(const std::vector<JournalEntry>& entries,
                                                         const std::vector<AccountItem>& accounts,
                                                         const CompanySettings& settings, int year,
                                                         const QDateTime& createdAt) {
    using filetext::datevQuoted;
    const AccountIndex index(accounts);
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");
    const QString y = QString::number(year);
    // Only the exact text "SKR04" selects chart 04; any other setting, including an empty one, is
    // exported as 03.
    const QString chart = settings.chartOfAccounts == QLatin1String("SKR04")
                              ? QStringLiteral("\"04\"")
                              : QStringLiteral("\"03\"");
    QString text;
    text.reserve(600 + static_cast<qsizetype>(entries.size()) * 160);
    // The year fills both the start of the fiscal year and the booking period: for 2024 the line
    // contains 20240101, then 20240101 to 20241231, and the title "Export 2024". The creation time
    // has 17 digits, down to milliseconds.
    text += QStringLiteral("\"EXTF\";700;21;\"Buchungsstapel\";12;") +
            createdAt.toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
            QStringLiteral(";;\"KQ\";\"") + QString::fromLatin1(identity::kDisplayName) +
            QStringLiteral("\";\"\";10001;10001;") + y + QStringLiteral("0101;4;") + y +
            QStringLiteral("0101;") + y + QStringLiteral("1231;\"Export ") + y +
            QStringLiteral("\";\"KQ\";1;0;0;\"EUR\";;;;\"\";") + chart + QStringLiteral(";;\n");
    // Names 23 columns, and the booking lines below have to fill the same 23 in the same order.
    // Empty columns are written as runs of semicolons, so adding or removing one moves everything
    // after it.
    text += QStringLiteral(
        "Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;Kurs;Basis-Umsatz;"
        "WKZ Basis-Umsatz;Konto;Gegenkonto (ohne BU-Schlüssel);BU-Schlüssel;Belegdatum;"
        "Belegfeld 1;Belegfeld 2;Skonto;Buchungstext;Postensperre;Diverse Adressnummer;"
        "Geschäftspartnerbank;Sachverhalt;Zinssperre;Beleglink;Beleginfo - Art 1;"
        "Beleginfo - Inhalt 1;Festschreibung\n");

    for (const JournalEntry& e : entries) {
        // The key is first chosen by tax case and then mapped with the side of the booking, which
        // is why the export needs the account index at all.
        const QString buKey =
            filetext::mappedDatevBuKey(filetext::datevBuKeyByTaxCase(e, smallBusiness),
                                       index.isRevenueBooking(e), index.isExpenseBooking(e));
        // Prepared once because the document number fills two columns: Belegfeld 1 and, near the
        // end of the line, Beleginfo - Inhalt 1.
        const QString docNumber = datevQuoted(filetext::datevControlsAsBlanks(e.docNumber));
        // The amount is written without a sign, and the next column carries the direction: -119
        // becomes 119 with H, while 119 and 0 get S. The accounts are not swapped for a negative
        // amount.
        text += money::commaAmount(std::fabs(e.grossAmount));
        text += e.grossAmount >= 0.0 ? QLatin1String(";\"S\";\"EUR\";;;;")
                                     : QLatin1String(";\"H\";\"EUR\";;;;");
        // The four semicolons after EUR leave columns 4 to 6 empty, so the debit account lands in
        // column 7 (Konto) and the credit account in column 8 (Gegenkonto).
        text += e.debitAccount + QLatin1Char(';') + e.creditAccount + QLatin1Char(';');
        text += datevQuoted(buKey) + QLatin1Char(';') + filetext::datevBelegdatum(e.bookingDate) +
                QLatin1Char(';') + docNumber + QStringLiteral(";;;");
        // After the 0 for Postensperre, six semicolons step over columns 16 to 20, which puts
        // "Beleg" into column 21 and the document number into column 22.
        text += QLatin1Char('"') + filetext::datevBookingText(e.description) +
                QStringLiteral("\";0;;;;;;\"Beleg\";") + docNumber + QLatin1Char(';');
        text += e.isLocked ? QLatin1String("1\n") : QLatin1String("0\n");
    }
    // Encoding happens once at the end; until then the text is an ordinary QString, so umlauts
    // need no care in the lines above.
    return filetext::singleByteEncoded(text);
}

QString ReportingService::exportDatevBuchungsstapelCsv(const std::vector<JournalEntry>& entries,
                                                       const std::vector<AccountItem>& accounts,
                                                       const CompanySettings& settings,
                                                       const QString& path, int year,
                                                       const QDateTime& createdAt) {
    // As in the XML export, the bytes are complete before the writer gets them, and the path is
    // returned unchanged.
    filetext::writeFileAtomically(
        path, buildDatevBuchungsstapelCsv(entries, accounts, settings, year, createdAt));
    return path;
}

}  // namespace kassolto
