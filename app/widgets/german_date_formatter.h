#pragma once

#include <QDate>
#include <QString>

namespace kassolto {

class Clock;

// Between the stored ISO form "yyyy-MM-dd" and the shown German form "dd.MM.yyyy". The text
// conversions only reorder and pad; they do not check that a date exists.
class GermanDateFormatter {
  public:
    static QString isoToGerman(const QString& text);
    static QString germanToIso(const QString& text);
    static QString dateToIso(const QDate& date);
    static QString dateToGerman(const QDate& date);
    // The date of a German or ISO text; today by the clock when it is no readable date.
    static QDate parseIsoOrNow(const QString& text, const Clock& clock);
};

}  // namespace kassolto
