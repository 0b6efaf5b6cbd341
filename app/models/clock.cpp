/*
 * Derives date, year, timestamp and milliseconds from the virtual now(), so a clock subclass
 * supplies only that one method. Two free functions write and check the text forms of dates.
 */
#include "models/clock.h"

#include <cstdio>

namespace kassolto {

QString Clock::today() const { return now().date().toString(QStringLiteral("yyyy-MM-dd")); }

int Clock::currentYear() const { return now().date().year(); }

QString Clock::timestamp() const { return isoTimestamp(now()); }

qint64 Clock::msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::shared_ptr<Clock> systemClock() {
    // One shared instance, created on the first call and handed to each caller.
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

bool isIsoDate(const QString& text) {
    // Length, dashes and ASCII digits are checked before the calendar. "2024-2-1" fails here,
    // while "2024-02-30" has the right shape and is refused by the parse below.
    if (text.size() != 10) return false;
    for (qsizetype i = 0; i < 10; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 4 || i == 7;
        if (dash ? c != u'-' : (c < u'0' || c > u'9')) return false;
    }
    return QDate::fromString(text, Qt::ISODate).isValid();
}

QString isoTimestamp(const QDateTime& localTime) {
    // Every write stamps its rows; Qt's format parser costs more than the rest of a stamp.
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    // The fixed pattern assumes a valid time and a year of at most four digits; other values take
    // Qt's slower formatter.
    if (!localTime.isValid() || d.year() < 0 || d.year() > 9999) {
        return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    // The pattern yields 23 characters plus the terminator, so 32 bytes are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(),
                  d.day(), t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text);
}

}  // namespace kassolto
