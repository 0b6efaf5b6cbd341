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
    QString t = text.trimmed();
    t.remove(QChar(0x20AC));  // euro sign
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return std::nullopt;
    for (QChar c : t) {
        if (!(c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') ||
              c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            return std::nullopt;
        }
    }
    if (t.contains(QLatin1Char(','))) {
        // German grouping points come before the decimal comma; "1,234.56" is no German amount.
        if (t.lastIndexOf(QLatin1Char('.')) > t.indexOf(QLatin1Char(','))) return std::nullopt;
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace kassolto::money
