#include "models/money.h"

#include <cmath>

namespace kassolto::money {

double roundCents(double value) {
    if (!std::isfinite(value)) return value;
    return QString::number(value, 'f', 2).toDouble();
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
