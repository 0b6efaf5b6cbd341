/*
 * Holds the fixed table of navigation entries and the lookup by index. The table is built on the
 * first call of all() and then shared, so references into it stay valid while the program runs.
 * at() sends its index through normalizedIndex and therefore accepts any int.
 */
#include "widgets/navigation_section.h"

#include "theme/app_theme.h"

namespace kassolto {

namespace {

// Both icons use the same symbol: the normal one is outlined, the active one filled unless
// sameFormWhenActive is set. The titles contain umlauts, so they are decoded explicitly as UTF-8.
NavigationSection section(const char* title, const char* subtitle, Symbol symbol, QRgb accent,
                          bool sameFormWhenActive = false) {
    return NavigationSection{QString::fromUtf8(title), QString::fromUtf8(subtitle),
                             SectionSymbol{symbol, false},
                             SectionSymbol{symbol, !sameFormWhenActive}, QColor::fromRgba(accent)};
}

}  // namespace

// The order is the meaning of a section index, so moving an entry changes what stored or passed
// indexes point to. kCount must match the list: an extra entry does not compile, but a missing one
// would leave a blank section at the end.
const std::array<NavigationSection, NavigationSection::kCount>& NavigationSection::all() {
    static const std::array<NavigationSection, kCount> sections = {
        section("Übersicht & Cockpit", "Einnahmen, Ausgaben & OPOS", Symbol::Dashboard,
                AppTheme::kOnPrimaryContainer),
        section("Buchungen & Kasse/Bank", "Journal, Belege & Festschreibung", Symbol::LongReceipt,
                AppTheme::kTertiary),
        section("Anlagen & Dauerbuchungen", "Inventar, AfA & Abo-Buchungen", Symbol::InventoryBox,
                0xFF0E7490),
        section("Rechnungen, Angebote & E-Rechnung", "XRechnung 3.0, ZUGFeRD, PDF & OPOS",
                Symbol::RequestQuote, 0xFF1D4ED8),
        section("Kunden & Lieferanten", "Stammdaten, IBAN & Leitweg-ID", Symbol::People,
                0xFF0369A1),
        // The import/export arrows have no filled form.
        section("Daten-Import & Export", "Warenwirtschaft/CSV, DATEV & ELSTER",
                Symbol::ImportExport, 0xFFB45309, true),
        section("Auswertungen & Steuern", "EÜR, UStVA, BWA & SuSa", Symbol::BarChart,
                AppTheme::kSuccessStrong),
        section("GoBD-Prüfung & Backup", "SHA-256-Protokoll & Sicherung", Symbol::CloudDone,
                AppTheme::kOnSurfaceVariant),
        section("Einstellungen & Firma", "Bankdaten, Briefpapier, SKR", Symbol::Gear,
                AppTheme::kCaption),
    };
    return sections;
}

int NavigationSection::normalizedIndex(int index) {
    // With nine sections, 8 stays 8, while 9 and -1 both become 0.
    return index >= 0 && index < kCount ? index : 0;
}

const NavigationSection& NavigationSection::at(int index) { return all()[normalizedIndex(index)]; }

}  // namespace kassolto
