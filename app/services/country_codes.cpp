/*
 * Recognises two-letter country codes and turns typed country names into them. toIsoCode tries the
 * text as a code first and then looks it up among the names. Both lookup tables are function-local
 * statics, built on first use and only read afterwards.
 */
#include "services/country_codes.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <initializer_list>

namespace kassolto {

namespace {

// ISO 3166-1 alpha-2, from Debian's iso-codes, plus the two codes EN 16931 adds.
const char kIsoCodes[] =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ "
    "BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS "
    "BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN "
    "CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE "
    "EG EH ER ES ET FI FJ FK FM FO FR GA GB GD GE GF "
    "GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM "
    "HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM "
    "JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC "
    "LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK "
    "ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA "
    "NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG "
    "PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW "
    "SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS "
    "ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO "
    "TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI "
    "VN VU WF WS YE YT ZA ZM ZW "
    "1A XI";

// Flattens the table into one map from name to code. The names have to be written in lower case,
// since toIsoCode lower-cases its input before the lookup and a capital letter here would never
// match. A name listed under two codes would end up with the later one, because insert replaces an
// existing entry.
const QHash<QString, QString>& namedStates() {
    static const QHash<QString, QString> names = [] {
        struct Named {
            const char* code;
            std::initializer_list<const char*> names;
        };
        // EU and EFTA states, German and English names, lower case.
        const Named table[] = {
            {"BE", {"belgien", "belgium"}},
            {"BG", {"bulgarien", "bulgaria"}},
            {"CZ", {"tschechien", "tschechische republik", "czechia", "czech republic"}},
            {"DK", {"dänemark", "daenemark", "denmark"}},
            {"DE", {"deutschland", "bundesrepublik deutschland", "germany"}},
            {"EE", {"estland", "estonia"}},
            {"IE", {"irland", "ireland"}},
            {"GR", {"griechenland", "greece"}},
            {"ES", {"spanien", "spain"}},
            {"FR", {"frankreich", "france"}},
            {"HR", {"kroatien", "croatia"}},
            {"IT", {"italien", "italy"}},
            {"CY", {"zypern", "cyprus"}},
            {"LV", {"lettland", "latvia"}},
            {"LT", {"litauen", "lithuania"}},
            {"LU", {"luxemburg", "luxembourg"}},
            {"HU", {"ungarn", "hungary"}},
            {"MT", {"malta"}},
            {"NL", {"niederlande", "netherlands", "the netherlands", "holland"}},
            {"AT", {"österreich", "oesterreich", "austria"}},
            {"PL", {"polen", "poland"}},
            {"PT", {"portugal"}},
            {"RO", {"rumänien", "rumaenien", "romania"}},
            {"SI", {"slowenien", "slovenia"}},
            {"SK", {"slowakei", "slovakia"}},
            {"FI", {"finnland", "finland"}},
            {"SE", {"schweden", "sweden"}},
            {"IS", {"island", "iceland"}},
            {"LI", {"liechtenstein"}},
            {"NO", {"norwegen", "norway"}},
            {"CH", {"schweiz", "switzerland"}},
        };
        QHash<QString, QString> map;
        for (const Named& n : table) {
            for (const char* name : n.names) {
                // The names contain umlauts and are therefore read as UTF-8, while the codes are
                // plain ASCII.
                map.insert(QString::fromUtf8(name), QString::fromLatin1(n.code));
            }
        }
        return map;
    }();
    return names;
}

}  // namespace

// The comparison is exact, so "de" is not a code here while "DE" is; toIsoCode upper-cases before
// it asks.
bool CountryCodes::isIsoCode(const QString& code) {
    static const QSet<QString> codes = [] {
        // The list is one string joined from several literals, and the blank at the end of each
        // row separates its last code from the first of the next. Without it "AZ" and "BA" would
        // merge into "AZBA" and both would be lost.
        const QStringList list = QString::fromLatin1(kIsoCodes).split(QLatin1Char(' '));
        return QSet<QString>(list.begin(), list.end());
    }();
    return codes.contains(code);
}

QString CountryCodes::toIsoCode(const QString& text) {
    const QString trimmed = text.trimmed();
    const QString upper = trimmed.toUpper();
    // Codes go before names. " de " is trimmed and upper-cased to "DE" and returned at once, while
    // "Österreich" fails here, is lower-cased and found as "AT".
    if (isIsoCode(upper)) return upper;
    const auto it = namedStates().constFind(trimmed.toLower());
    // The fallback is the original text, not the trimmed one, so a caller that needs a valid code
    // has to check the result with isIsoCode.
    return it != namedStates().constEnd() ? it.value() : text;
}

}  // namespace kassolto
