#pragma once

#include <QString>

namespace kassolto {

// The one way screens show euro amounts.
class AppFormat {
  public:
    // "1.234,50 €": rounded to cents, "." groups, "," decimals, a no-break space before "€".
    static QString eur(double amount);
};

}  // namespace kassolto
