/*
 * Offers the cut-off dates of a period close and counts the bookings a chosen cut-off would take
 * in. A value from presets goes back into cutOffForPreset, which turns it into a date, and that
 * date can then serve as the cut-off for counts. Dates travel as yyyy-MM-dd text and are compared
 * as text.
 */
#include "services/period_close_rules.h"

#include <QDate>
#include <QLocale>

namespace kassolto {

namespace {

// The zero padding makes text order equal date order: "2024-09-30" sorts before "2024-10-01",
// while "2024-9-30" would sort after it.
QString isoDate(const QDate& date) {
    return QString::number(date.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') +
           QString::number(date.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') +
           QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
}

QString germanDate(const QDate& date) {
    return QString::number(date.day()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           QString::number(date.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
           QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
}

// Going back from the next month's first day spares a table of month lengths and covers leap
// years: month 2 of 2024 gives 29 February. December needs its own case because a month 13 is no
// valid QDate.
QDate lastDayOfMonth(int year, int month) {
    // The day before the first of the following month.
    const QDate first = month >= 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
    return first.addDays(-1);
}

// Drops the leading letter, so "M11" gives 11. Text that is no number, or one outside 1 to 12,
// falls back to January.
int presetMonth(const QString& value) {
    bool ok = false;
    const int month = value.mid(1).toInt(&ok, 10);
    return ok && month >= 1 && month <= 12 ? month : 1;
}

}  // namespace

QString PeriodCloseRules::endOfMonthIso(int year, int month) {
    return isoDate(lastDayOfMonth(year, month));
}

// For 2024, "2024-05-17" comes back as it is and "2025-01-03" gives "2024-12-31".
QString PeriodCloseRules::startCutOff(int year, const QString& today) {
    const QString prefix = QString::number(year) + QLatin1Char('-');
    return today.startsWith(prefix) ? today : prefix + QStringLiteral("12-31");
}

std::vector<PeriodCloseRules::Preset> PeriodCloseRules::presets(int year) {
    const QString y = QString::number(year);
    std::vector<Preset> list = {
        {QStringLiteral("CUSTOM"), QStringLiteral("Freier Stichtag (unten wählen)")},
        {QStringLiteral("Q1"), QStringLiteral("1. Quartal %1 (bis 31.03.%1)").arg(y)},
        {QStringLiteral("Q2"), QStringLiteral("2. Quartal %1 (bis 30.06.%1)").arg(y)},
        {QStringLiteral("Q3"), QStringLiteral("3. Quartal %1 (bis 30.09.%1)").arg(y)},
        {QStringLiteral("Q4"), QStringLiteral("Gesamtes Jahr %1 (bis 31.12.%1)").arg(y)},
    };
    // Qt carries the German month names itself; nothing has to be loaded first.
    const QLocale german(QLocale::German, QLocale::Germany);
    for (int month = 1; month <= 12; ++month) {
        // The value written here is what presetMonth parses again, so both must keep the same
        // form. M2 of 2024 is labelled "Bis Ende Februar 2024 (29.02.2024)".
        list.push_back({QStringLiteral("M%1").arg(month),
                        QStringLiteral("Bis Ende %1 %2 (%3)")
                            .arg(german.monthName(month, QLocale::LongFormat), y,
                                 germanDate(lastDayOfMonth(year, month)))});
    }
    return list;
}

std::optional<QString> PeriodCloseRules::cutOffForPreset(const QString& value, int year) {
    const QString y = QString::number(year);
    if (value == QLatin1String("Q1")) return y + QStringLiteral("-03-31");
    if (value == QLatin1String("Q2")) return y + QStringLiteral("-06-30");
    if (value == QLatin1String("Q3")) return y + QStringLiteral("-09-30");
    if (value == QLatin1String("Q4")) return y + QStringLiteral("-12-31");
    // Values that match neither a quarter nor the M form end below without a date, just as CUSTOM
    // does.
    if (value.startsWith(QLatin1Char('M'))) return endOfMonthIso(year, presetMonth(value));
    return std::nullopt;
}

PeriodCloseRules::Counts PeriodCloseRules::counts(const std::vector<JournalEntry>& entries,
                                                  int year, const QString& channel,
                                                  const QString& cutOff) {
    const QString prefix = QString::number(year) + QLatin1Char('-');
    const bool allChannels = channel == QLatin1String("ALL");
    Counts counts;
    for (const JournalEntry& e : entries) {
        if (!e.bookingDate.startsWith(prefix) || e.isLocked) continue;
        if (!allChannels && e.accountChannel != channel) continue;
        // A booking dated on the cut-off itself still counts. The year prefix above bounds the
        // other side, so a cut-off in a later year takes in no bookings of that year.
        if (e.bookingDate > cutOff) continue;
        ++counts.affected;
        // Counted after the same tests, so withoutReceipt never exceeds affected.
        if (!e.documentId) ++counts.withoutReceipt;
    }
    return counts;
}

}  // namespace kassolto
