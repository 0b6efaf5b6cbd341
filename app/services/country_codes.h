#pragma once

#include <QString>

namespace kassolto {

// Country codes of e-invoices (ISO 3166-1 alpha-2, as the EN 16931 code list has them).
class CountryCodes {
  public:
    // Upper-case two-letter code of the list, also "1A" (Kosovo) and "XI" (Northern Ireland).
    static bool isIsoCode(const QString& code);

    // The code for what a user typed: a code in any case, or the German or English name of an
    // EU or EFTA state in any case (umlauts also as ae, oe, ue), surrounding blanks ignored.
    // Anything else comes back unchanged.
    static QString toIsoCode(const QString& text);
};

}  // namespace kassolto
