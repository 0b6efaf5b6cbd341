#pragma once

#include <QString>
#include <optional>

namespace kassolto {

// Amounts are double euros, rounded to cents after each step. Qt's 'f' formatting rounds the
// exact binary value and exact halves away from zero (0.125 -> 0.13, 2.675 -> 2.67).
namespace money {

inline constexpr double kTolerance = 0.005;
inline constexpr double kWideTolerance = 0.009;

double roundCents(double value);
// The defining rule: QString::number(value, 'f', 2) read back. roundCents gives the same double
// for every input, faster.
double roundCentsByText(double value);

// "1234.50", "-3.10": audit details.
QString pointAmount(double value);

// "1234,50", "-3,10": files (DATEV, CSV, ELSTER, reports), no grouping.
QString commaAmount(double value);

// "1.234,50 €", "-0,01 €": "." groups thousands, a plain space before "€"; never "-0,00".
QString groupedEuroAmount(double value);

// Reads an amount typed by a user: trimmed, every "," taken as ".", finite only. "12,5",
// "49.90" and " -119 " read; "1.234,56", "1,234.56", "99 €", "inf", "nan" and "" do not.
std::optional<double> parseUserAmount(const QString& text);

}  // namespace money
}  // namespace kassolto
