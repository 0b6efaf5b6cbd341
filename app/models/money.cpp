#include "models/money.h"

#include <cmath>

namespace kassolto::money {

double roundCentsByText(double value) {
    if (!std::isfinite(value)) return value;
    return QString::number(value, 'f', 2).toDouble();
}

double roundCents(double value) {
    // Reports round after every addition, so the text route would dominate them. The exact
    // product value * 100 is p + e (fma gives the error e); rounding p + e to the nearest
    // integer, halves away from zero, and dividing by 100 gives the same double as formatting
    // and parsing back, since both are the correctly rounded value of k / 100.
    constexpr double kLimit = 9.0e13;  // keeps |k| far below 2^53
    if (!(std::fabs(value) < kLimit)) return roundCentsByText(value);
    const double p = value * 100.0;
    const double e = std::fma(value, 100.0, -p);
    const double r = std::round(p);
    const double diff = p - r;  // exact: |diff| <= 0.5 and r is near p
    double k = r;
    const double up = (diff - 0.5) + e;
    const double down = (diff + 0.5) + e;
    if (up > 0.0 || (up == 0.0 && r + 0.5 > 0.0)) {
        k = r + 1.0;
    } else if (down < 0.0 || (down == 0.0 && r - 0.5 < 0.0)) {
        k = r - 1.0;
    }
    // The text route keeps the sign of a negative value that rounds to zero ("-0.00" reads as
    // -0.0) but writes -0.0 itself as "0.00".
    if (k == 0.0) return value < 0.0 ? -0.0 : 0.0;
    return k / 100.0;
}

QString pointAmount(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}

QString commaAmount(double value) {
    QString text = pointAmount(value);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString groupedEuroAmount(double value) {
    const QString plain = commaAmount(value);  // already free of "-0,00"
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const qsizetype comma = digits.indexOf(QLatin1Char(','));
    const QString whole = comma < 0 ? digits : digits.left(comma);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    const QString rest = comma < 0 ? QString() : digits.mid(comma);
    return (negative ? QStringLiteral("-") : QString()) + grouped + rest +
           QStringLiteral(" \u20AC");
}

std::optional<double> parseUserAmount(const QString& text) {
    // Every comma is a decimal point, so a grouped "1.234,56" reads as no number at all
    // rather than as a wrong one.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace kassolto::money
