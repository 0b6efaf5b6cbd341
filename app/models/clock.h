#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace kassolto {

// The one source of time. Code never asks QDate/QDateTime for the current time itself, so
// tests can fix the clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time

    QString today() const;          // "yyyy-MM-dd"
    int currentYear() const;
    QString timestamp() const;      // audit/creation timestamp of now()
    qint64 msecsSinceEpoch() const;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }
    void advanceMsecs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

std::shared_ptr<Clock> systemClock();

// Local ISO-8601 without zone: yyyy-MM-ddTHH:mm:ss.zzz (microseconds are not kept by Qt, so the
// optional three further digits never appear).
QString isoTimestamp(const QDateTime& localTime);

// A real date written yyyy-MM-dd and nothing else: dates stored so compare as text.
bool isIsoDate(const QString& text);

}  // namespace kassolto
