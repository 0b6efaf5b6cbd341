#include "models/clock.h"

namespace kassolto {

QString Clock::today() const { return now().date().toString(QStringLiteral("yyyy-MM-dd")); }

int Clock::currentYear() const { return now().date().year(); }

QString Clock::timestamp() const { return isoTimestamp(now()); }

qint64 Clock::msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::shared_ptr<Clock> systemClock() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

QString isoTimestamp(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace kassolto
