/*
 * Converts calendar dates between ISO text, German text and QDate by splitting at the separator,
 * swapping the parts and padding with zeros. Blank text becomes an empty string, and text that
 * does not split into three parts comes back trimmed but otherwise unchanged. parseIsoOrNow builds
 * on germanToIso and is the one place here that checks whether the date exists.
 */
#include "widgets/german_date_formatter.h"

#include <QRegularExpression>
#include <QStringList>

#include "models/clock.h"

namespace kassolto {

namespace {

QString padded(const QString& part, int width) {
    return part.rightJustified(width, QLatin1Char('0'));  // longer parts stay as they are
}

QString number(int value, int width) { return padded(QString::number(value), width); }

}  // namespace

// Pads short parts on the way: "2024-3-7" becomes "07.03.2024".
QString GermanDateFormatter::isoToGerman(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QString();
    const QStringList parts = trimmed.split(QLatin1Char('-'));
    if (parts.size() != 3) return trimmed;
    return padded(parts[2], 2) + QLatin1Char('.') + padded(parts[1], 2) + QLatin1Char('.') +
           padded(parts[0], 4);
}

QString GermanDateFormatter::germanToIso(const QString& text) {
    // [0-9], not \d: Qt's \d would also take other scripts' digits.
    static const QRegularExpression isoPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QString();
    // Text already in full ISO form passes through, so converting twice does no harm.
    if (isoPattern.match(trimmed).hasMatch()) return trimmed;
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() != 3) return trimmed;
    return padded(parts[2], 4) + QLatin1Char('-') + padded(parts[1], 2) + QLatin1Char('-') +
           padded(parts[0], 2);
}

QString GermanDateFormatter::dateToIso(const QDate& date) {
    return number(date.year(), 4) + QLatin1Char('-') + number(date.month(), 2) + QLatin1Char('-') +
           number(date.day(), 2);
}

QString GermanDateFormatter::dateToGerman(const QDate& date) {
    return number(date.day(), 2) + QLatin1Char('.') + number(date.month(), 2) + QLatin1Char('.') +
           number(date.year(), 4);
}

QDate GermanDateFormatter::parseIsoOrNow(const QString& text, const Clock& clock) {
    // Extended (2024-03-07) and basic (20240307) ISO-8601 calendar dates.
    static const QRegularExpression isoDate(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-?([0-9]{2})-?([0-9]{2})")));
    // Going through germanToIso first lets one pattern serve both forms: "7.3.2024" arrives here
    // as "2024-03-07".
    const QRegularExpressionMatch match = isoDate.match(germanToIso(text));
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        // The pattern checks digits only. "31.02.2024" matches as 2024-02-31, is no valid date and
        // falls through to today.
        if (date.isValid()) return date;
    }
    return clock.now().date();
}

}  // namespace kassolto
