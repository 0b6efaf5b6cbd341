/*
 * Chooses the bookings a report counts and puts the chosen period into words. filteredEntries
 * first tests year and lock, then reads the month from the booking date and asks periodKeepsMonth;
 * bwaYearEntries stops after year and lock. Both return addresses into the caller's list, so that
 * list must outlive the result and must not be resized meanwhile.
 */
#include "services/reports_filters.h"

#include "models/quick_text.h"

namespace kassolto::reports {

// Built at the first call and then shared, so the reference stays valid. periodHumanLabel reads
// the first five rows by index: YEAR and the quarters have to stay in front.
const std::vector<PeriodChoice>& periodChoices() {
    static const std::vector<PeriodChoice> choices = {
        {QStringLiteral("YEAR"), QStringLiteral("Gesamtes Jahr")},
        {QStringLiteral("Q1"), QStringLiteral("1. Quartal (Jan–Mär)")},
        {QStringLiteral("Q2"), QStringLiteral("2. Quartal (Apr–Jun)")},
        {QStringLiteral("Q3"), QStringLiteral("3. Quartal (Jul–Sep)")},
        {QStringLiteral("Q4"), QStringLiteral("4. Quartal (Okt–Dez)")},
        {QStringLiteral("M01"), QStringLiteral("Januar (01)")},
        {QStringLiteral("M02"), QStringLiteral("Februar (02)")},
        {QStringLiteral("M03"), QStringLiteral("März (03)")},
        {QStringLiteral("M04"), QStringLiteral("April (04)")},
        {QStringLiteral("M05"), QStringLiteral("Mai (05)")},
        {QStringLiteral("M06"), QStringLiteral("Juni (06)")},
        {QStringLiteral("M07"), QStringLiteral("Juli (07)")},
        {QStringLiteral("M08"), QStringLiteral("August (08)")},
        {QStringLiteral("M09"), QStringLiteral("September (09)")},
        {QStringLiteral("M10"), QStringLiteral("Oktober (10)")},
        {QStringLiteral("M11"), QStringLiteral("November (11)")},
        {QStringLiteral("M12"), QStringLiteral("Dezember (12)")},
    };
    return choices;
}

const std::vector<ReportChoice>& reportChoices() {
    static const std::vector<ReportChoice> choices = {
        {QStringLiteral("EUR"), QStringLiteral("Anlage EÜR")},
        {QStringLiteral("USTVA"), QStringLiteral("UStVA (ELSTER)")},
        {QStringLiteral("ELSTER"), QStringLiteral("Mein ELSTER-Bogen")},
        {QStringLiteral("BWA"), QStringLiteral("BWA (Monate)")},
        {QStringLiteral("SUSA"), QStringLiteral("SuSa (Konten)")},
    };
    return choices;
}

// The date is cut at its hyphens, so the parts need no fixed length: in "2025-03-05" the hyphens
// stand at 4 and 7, and the two characters from 5 give 3. The range is not checked: a month 13
// comes back as 13 and falls into no quarter.
int bookingMonth(const QString& bookingDate) {
    const qsizetype first = bookingDate.indexOf(QLatin1Char('-'));
    if (first < 0) return 0;
    const qsizetype second = bookingDate.indexOf(QLatin1Char('-'), first + 1);
    // Without a second hyphen the length -1 takes the rest, so "2025-03" also gives 3.
    const QStringView part = QStringView(bookingDate).mid(
        first + 1, second < 0 ? -1 : second - first - 1);
    bool ok = false;
    const int month = part.toInt(&ok);
    return ok ? month : 0;
}

// Month 0, from a date without a readable month, passes YEAR but no quarter. An unknown code that
// does not begin with M keeps every month.
bool periodKeepsMonth(const QString& periodCode, int month) {
    if (periodCode == QLatin1String("YEAR")) return true;
    if (periodCode == QLatin1String("Q1")) return month >= 1 && month <= 3;
    if (periodCode == QLatin1String("Q2")) return month >= 4 && month <= 6;
    if (periodCode == QLatin1String("Q3")) return month >= 7 && month <= 9;
    if (periodCode == QLatin1String("Q4")) return month >= 10 && month <= 12;
    if (periodCode.startsWith(QLatin1Char('M'))) {
        bool ok = false;
        int wanted = QStringView(periodCode).mid(1).toInt(&ok);
        // "M03" gives 3; an M without a number gives 0, which matches just the bookings whose
        // month is 0.
        if (!ok) wanted = 0;
        return month == wanted;
    }
    return true;
}

namespace {

bool inYear(const JournalEntry& entry, const QString& prefix, bool onlyLocked) {
    return startsWithText(entry.bookingDate, prefix) && (!onlyLocked || entry.isLocked);
}

}  // namespace

JournalEntryRefs filteredEntries(const std::vector<JournalEntry>& entries, int year,
                                 bool onlyLocked, const QString& periodCode) {
    // The hyphen closes the year, so a year 202 does not match a date in 2025.
    const QString prefix = QString::number(year) + QLatin1Char('-');
    const bool wholeYear = periodCode == QLatin1String("YEAR");
    JournalEntryRefs kept;
    kept.reserve(entries.size() / 2);
    for (const JournalEntry& entry : entries) {
        if (!inYear(entry, prefix, onlyLocked)) continue;
        if (!wholeYear && !periodKeepsMonth(periodCode, bookingMonth(entry.bookingDate))) continue;
        kept.push_back(&entry);
    }
    return kept;
}

// For the period YEAR filteredEntries gives the same list, which ReportResults::compute relies on
// to reuse the BWA.
JournalEntryRefs bwaYearEntries(const std::vector<JournalEntry>& entries, int year,
                                bool onlyLocked) {
    const QString prefix = QString::number(year) + QLatin1Char('-');
    JournalEntryRefs kept;
    for (const JournalEntry& entry : entries) {
        if (inYear(entry, prefix, onlyLocked)) kept.push_back(&entry);
    }
    return kept;
}

QString periodHumanLabel(const QString& periodCode, int year) {
    const QString y = QString::number(year);
    const auto& choices = periodChoices();
    // YEAR and the quarters carry their label; a month reads by its code.
    for (size_t i = 0; i < 5; ++i) {
        if (choices[i].code == periodCode) return choices[i].label + QLatin1Char(' ') + y;
    }
    return periodCode + QStringLiteral(" / ") + y;
}

// Amounts keep their sign, so a reversal booked with negative amounts lowers the totals and can
// bring them below zero.
ReverseChargeTotals reverseChargeTotals(const JournalEntryRefs& entries) {
    ReverseChargeTotals totals;
    for (const JournalEntry* entry : entries) {
        if (!equalsAscii(entry->taxCase, QLatin1String("REVERSE_CHARGE"))) continue;
        totals.netSum += entry->netAmount;
        totals.taxSum += entry->taxAmount;
    }
    return totals;
}

bool hasTestData(const std::vector<JournalEntry>& entries) {
    for (const JournalEntry& entry : entries) {
        // Locked bookings do not count, and the first hit ends the search.
        if (!entry.isLocked && startsWithAscii(entry.description, QLatin1String("[TEST]"))) {
            return true;
        }
    }
    return false;
}

}  // namespace kassolto::reports
