#include "widgets/app_format.h"

#include <cmath>

#include "models/money.h"

namespace kassolto {

QString AppFormat::eur(double amount) {
    static const QString suffix = QString(QChar(0x00A0)) + QChar(0x20AC);
    if (!std::isfinite(amount)) return QString::number(amount) + suffix;

    // Built by hand: the process locale must not change how amounts look.
    const double rounded = money::roundCents(amount);
    const bool negative = rounded < 0.0;  // -0.001 rounds to -0, which is shown as 0,00
    const QString plain = QString::number(std::fabs(rounded), 'f', 2);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = plain.left(point);
    const QString cents = plain.mid(point + 1);

    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + QLatin1Char(',') + cents +
           suffix;
}

}  // namespace kassolto
