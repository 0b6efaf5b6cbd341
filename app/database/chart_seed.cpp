/*
 * Holds the two standard charts of accounts as one constant table and uses it in three ways: to
 * fill the accounts table, to tell seeded accounts from others, and to choose the right text
 * repair for a row. Seeding inserts what is missing and then rewrites two fixed accounts. The
 * repair scans the accounts, collects the rows whose text would change and writes only those back;
 * a separate check runs the same scan without writing. The database functions work on the
 * connection they are given and open no transaction themselves, so grouping the writes is up to
 * the caller.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QSet>
#include <array>
#include <utility>
#include <vector>

#include "database/database_helper.h"
#include "models/umlaut_repair.h"

namespace kassolto {

namespace {

// One row of the seed table, filled by position from the braces below. The fields follow the
// column order of the INSERT in seedFullChartOfAccounts. All but one are plain char pointers, so
// swapping two of them would still compile and put texts into the wrong columns. The pointers
// refer to string literals, which live as long as the program, so nothing here is owned or freed.
struct SeedAccount {
    // Needed together with accountNumber to name an account, because the charts use the same
    // number for different things: 1200 is the bank account in SKR03 but receivables in SKR04.
    const char* chartCode;
    // Text and not a number, because leading zeros belong to it: "0027" would be lost as 27.
    const char* accountNumber;
    const char* name;
    // Finer than the usual balance sheet groups: CASH, BANK and AR stand apart from ASSET, and AP
    // stands apart from LIABILITY.
    const char* accountType;
    // In percent, so 19.0 means 19 % and not a factor of 0.19. In the table the rate moves
    // together with taxCase: 19.0 goes with STANDARD, 7.0 with REDUCED and 0.0 with the remaining
    // cases. A new row has to keep that pairing to fit in with the others.
    double defaultTaxRate;
    // At a rate of 0.0 this is what tells the cases apart: EXEMPT, REVERSE_CHARGE and
    // KLEINUNTERNEHMER share the rate but not the treatment.
    const char* taxCase;
    // Text like the account number. A revenue account and the tax account that belongs to it carry
    // the same code, such as 86 on both 8300 and 1771 in SKR03.
    const char* ustvaCode;
    // The form line as readable text, such as "Anlage EÜR Zeile 14", and not as a bare number. It
    // contains umlauts just as the names do, which is why the repair further down treats both
    // fields.
    const char* euerLine;
};

// Both standard charts in seeding order, SKR03 first. Texts are UTF-8.
const SeedAccount kSeedAccounts[] = {
    {"SKR03", "0027", "EDV-Software / Lizenzen", "ASSET", 0.0, "EXEMPT", "", "Anlage AVEÜR"},
    {"SKR03", "0200", "Techn. Anlagen und Maschinen", "ASSET", 0.0, "EXEMPT", "", "Anlage AVEÜR"},
    {"SKR03", "0320", "Pkw / Geschäftsfahrzeuge", "ASSET", 0.0, "EXEMPT", "", "Anlage AVEÜR"},
    {"SKR03", "0400", "Betriebs- und Geschäftsausstattung", "ASSET", 0.0, "EXEMPT", "",
     "Anlage AVEÜR"},
    {"SKR03", "0420", "Büroeinrichtung / EDV / Computer", "ASSET", 0.0, "EXEMPT", "",
     "Anlage AVEÜR"},
    {"SKR03", "0480", "Geringwertige Wirtschaftsgüter (GWG bis 800 €)", "ASSET", 0.0, "EXEMPT", "",
     "Anlage AVEÜR"},
    {"SKR03", "0485", "Wirtschaftsgüter Sammelposten (250 € bis 1.000 €)", "ASSET", 0.0, "EXEMPT",
     "", "Anlage AVEÜR"},
    {"SKR03", "1000", "Kasse (Hauptkasse)", "CASH", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1100", "Postbank / Zweitkonto", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1200", "Bank (Geschäftskonto)", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1210", "PayPal / Zahlungsdienstleister", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1220", "Amazon / eBay Verrechnungskonto", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1360", "Geldtransit (Umbuchung Bank / Kasse)", "ASSET", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1370", "Durchlaufende Posten", "ASSET", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1400", "Forderungen aus Lieferungen und Leistungen", "AR", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1571", "Abziehbare Vorsteuer 7 %", "ASSET", 7.0, "REDUCED", "66",
     "Anlage EÜR Zeile 47"},
    {"SKR03", "1576", "Abziehbare Vorsteuer 19 %", "ASSET", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 47"},
    {"SKR03", "1600", "Verbindlichkeiten aus Lieferungen und Leistungen", "AP", 0.0, "EXEMPT", "",
     ""},
    {"SKR03", "1771", "Umsatzsteuer 7 %", "LIABILITY", 7.0, "REDUCED", "86", "Anlage EÜR Zeile 16"},
    {"SKR03", "1776", "Umsatzsteuer 19 %", "LIABILITY", 19.0, "STANDARD", "81",
     "Anlage EÜR Zeile 16"},
    {"SKR03", "1780", "Umsatzsteuer-Vorauszahlungen", "LIABILITY", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 48"},
    {"SKR03", "1789", "Umsatzsteuer laufendes Jahr", "LIABILITY", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 48"},
    {"SKR03", "1790", "Umsatzsteuer Vorjahr", "LIABILITY", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 48"},
    {"SKR03", "1800", "Privatentnahmen allgemein", "EQUITY", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1810", "Privatsteuern (Einkommensteuer / KiSt)", "EQUITY", 0.0, "EXEMPT", "", ""},
    {"SKR03", "1820", "Sonderausgaben / Vorsorgeaufwendungen privat", "EQUITY", 0.0, "EXEMPT", "",
     ""},
    {"SKR03", "1890", "Privateinlagen", "EQUITY", 0.0, "EXEMPT", "", ""},
    {"SKR03", "3000", "Roh-, Hilfs- und Betriebsstoffe (19 % VSt)", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 23"},
    {"SKR03", "3100", "Fremdleistungen / Subunternehmer (19 % VSt)", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 24"},
    {"SKR03", "3123", "Sonstige Leistungen EU-Unternehmer § 13b UStG", "EXPENSE", 0.0,
     "REVERSE_CHARGE", "46", "Anlage EÜR Zeile 24"},
    {"SKR03", "3200", "Wareneingang ohne Vorsteuer (Kleinunternehmer)", "EXPENSE", 0.0, "EXEMPT",
     "", "Anlage EÜR Zeile 23"},
    {"SKR03", "3300", "Wareneingang 7 % Vorsteuer", "EXPENSE", 7.0, "REDUCED", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR03", "3400", "Wareneingang 19 % Vorsteuer", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR03", "3550", "Steuerfreier innergemeinschaftlicher Erwerb", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 23"},
    {"SKR03", "3736", "Erhaltene Skonti 19 % Vorsteuer", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR03", "3800", "Bezugsnebenkosten / Eingangsfrachten", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR03", "4110", "Löhne und Gehälter", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 25"},
    {"SKR03", "4130", "Gesetzliche soziale Aufwendungen", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 25"},
    {"SKR03", "4190", "Aushilfslöhne / Minijob", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 25"},
    {"SKR03", "4210", "Miete / Pacht Geschäftsräume", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 31"},
    {"SKR03", "4211", "Miete Geschäftsräume 19 % Vorsteuer", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 31"},
    {"SKR03", "4240", "Gas, Strom, Wasser (Betriebsräume)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 32"},
    {"SKR03", "4250", "Reinigung und Instandhaltung Räume", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 32"},
    {"SKR03", "4288", "Aufwendungen für häusliches Arbeitszimmer / Homeoffice-Pauschale", "EXPENSE",
     0.0, "EXEMPT", "", "Anlage EÜR Zeile 33"},
    {"SKR03", "4360", "Betriebliche Versicherungen (steuerfrei)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 37"},
    {"SKR03", "4380", "Beiträge (IHK, HWK, Berufsverbände)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 37"},
    {"SKR03", "4390", "Sonstige Abgaben / Gebühren", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 37"},
    {"SKR03", "4510", "Kfz-Steuer", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 43"},
    {"SKR03", "4520", "Kfz-Versicherungen", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 43"},
    {"SKR03", "4530", "Laufende Kfz-Betriebskosten / Tanken (19 % VSt)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 44"},
    {"SKR03", "4540", "Kfz-Reparaturen / Wartung (19 % VSt)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 44"},
    {"SKR03", "4570", "Mietleasing Kfz (19 % VSt)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 42"},
    {"SKR03", "4595", "Fremdfahrzeuge / Mietwagen / Bahn / Flug", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 44"},
    {"SKR03", "4600", "Werbekosten / Marketing / Google & Meta Ads", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4610", "Werbekosten / Drucksachen / Flyer", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 37"},
    {"SKR03", "4630", "Geschenke abzugsfähig bis 50 €", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 39"},
    {"SKR03", "4650", "Bewirtungskosten (70 % abzugsfähig)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 40"},
    {"SKR03", "4654", "Nicht abzugsfähige Bewirtungskosten (30 %)", "EXPENSE", 0.0, "EXEMPT", "",
     ""},
    {"SKR03", "4660", "Reisekosten Unternehmer Fahrtkosten", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 41"},
    {"SKR03", "4663", "Reisekosten Unternehmer Übernachtung (7 % VSt)", "EXPENSE", 7.0, "REDUCED",
     "66", "Anlage EÜR Zeile 41"},
    {"SKR03", "4664", "Reisekosten Unternehmer Verpflegungsmehraufwand", "EXPENSE", 0.0, "EXEMPT",
     "", "Anlage EÜR Zeile 41"},
    {"SKR03", "4710", "Verpackungsmaterial / Kartonagen / Klebeband", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4730", "Ausgangsfrachten / Paketversand (DHL, DPD, Hermes)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4760", "Verkaufsprovisionen / Marktplatzgebühren (eBay, Amazon)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4800", "Reparaturen und Instandhaltung Maschinen / Geräte", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4806", "Wartungskosten für Hard- und Software / Hosting", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4830", "Abschreibungen auf Sachanlagen (AfA)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 28"},
    {"SKR03", "4855", "Sofortabschreibung GWG (§ 6 Abs. 2 EStG)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 29"},
    {"SKR03", "4862", "Abschreibungen auf Sammelposten (Pool-AfA 5 Jahre)", "EXPENSE", 0.0,
     "EXEMPT", "", "Anlage EÜR Zeile 30"},
    {"SKR03", "4910", "Porto / Briefmarken (Deutsche Post steuerfrei)", "EXPENSE", 0.0, "EXEMPT",
     "", "Anlage EÜR Zeile 37"},
    {"SKR03", "4920", "Telefon / Mobilfunk / Internet (19 % VSt)", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4930", "Bürobedarf / Druckzubehör / Kleinteile (19 % VSt)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4940", "Zeitschriften / Fachbücher / Fachliteratur (7 % VSt)", "EXPENSE", 7.0,
     "REDUCED", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4945", "Fortbildungskosten / Seminare / Fachkurse", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4950", "Rechts- und Steuerberatung / Buchführungskosten", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 36"},
    {"SKR03", "4964", "Aufwendungen für Softwarelizenzen / Cloud-Abos", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "4970", "Nebenkosten des Geldverkehrs / Kontoführung / PayPal-Gebühren", "EXPENSE",
     0.0, "EXEMPT", "", "Anlage EÜR Zeile 37"},
    {"SKR03", "4980", "Sonstiger Betriebsbedarf / Arbeitsmittel (19 % VSt)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR03", "8100", "Steuerfreie Umsätze (§ 4 Nr. 8 ff. UStG)", "REVENUE", 0.0, "EXEMPT", "48",
     "Anlage EÜR Zeile 15"},
    {"SKR03", "8120", "Steuerfreie Ausfuhrlieferungen (Drittland)", "REVENUE", 0.0, "EXEMPT", "43",
     "Anlage EÜR Zeile 15"},
    {"SKR03", "8125", "Steuerfreie innergemeinschaftliche Lieferungen (EU)", "REVENUE", 0.0,
     "EXEMPT", "41", "Anlage EÜR Zeile 15"},
    {"SKR03", "8195", "Erlöse als Kleinunternehmer (§ 19 Abs. 1 UStG)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
    {"SKR03", "8196", "Erlöse Kleinunternehmer aus Warenverkäufen (§ 19 UStG)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
    {"SKR03", "8197", "Erlöse Kleinunternehmer aus Dienstleistungen (§ 19 UStG)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
    {"SKR03", "8200", "Erlöse (allgemein, ohne USt)", "REVENUE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 14"},
    {"SKR03", "8300", "Erlöse 7 % Umsatzsteuer", "REVENUE", 7.0, "REDUCED", "86",
     "Anlage EÜR Zeile 14"},
    {"SKR03", "8336", "Erlöse aus im anderen EU-Land steuerpflichtigen Leistungen (Reverse Charge)",
     "REVENUE", 0.0, "REVERSE_CHARGE", "21", "Anlage EÜR Zeile 15"},
    {"SKR03", "8337", "Erlöse Bauleistungen / § 13b UStG (Reverse Charge Inland)", "REVENUE", 0.0,
     "REVERSE_CHARGE", "60", "Anlage EÜR Zeile 15"},
    {"SKR03", "8400", "Erlöse 19 % Umsatzsteuer", "REVENUE", 19.0, "STANDARD", "81",
     "Anlage EÜR Zeile 14"},
    {"SKR03", "8519", "Provisionserlöse / Affiliate-Einnahmen 19 % USt", "REVENUE", 19.0,
     "STANDARD", "81", "Anlage EÜR Zeile 14"},
    {"SKR03", "8736", "Gewährte Skonti 19 % USt", "REVENUE", 19.0, "STANDARD", "81",
     "Anlage EÜR Zeile 14"},
    {"SKR03", "8910", "Entnahme von Gegenständen ohne USt (Kleinunternehmer)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 20"},
    {"SKR03", "8921", "Verwendung von Gegenständen für private Zwecke (19 % USt)", "REVENUE", 19.0,
     "STANDARD", "81", "Anlage EÜR Zeile 20"},
    {"SKR04", "0135", "EDV-Software / Lizenzen", "ASSET", 0.0, "EXEMPT", "", "Anlage AVEÜR"},
    {"SKR04", "0400", "Technische Anlagen und Maschinen", "ASSET", 0.0, "EXEMPT", "",
     "Anlage AVEÜR"},
    {"SKR04", "0520", "Pkw / Geschäftsfahrzeuge", "ASSET", 0.0, "EXEMPT", "", "Anlage AVEÜR"},
    {"SKR04", "0650", "Büroeinrichtung / EDV / Computer", "ASSET", 0.0, "EXEMPT", "",
     "Anlage AVEÜR"},
    {"SKR04", "0670", "Geringwertige Wirtschaftsgüter (GWG bis 800 €)", "ASSET", 0.0, "EXEMPT", "",
     "Anlage AVEÜR"},
    {"SKR04", "0675", "Wirtschaftsgüter Sammelposten (250 € bis 1.000 €)", "ASSET", 0.0, "EXEMPT",
     "", "Anlage AVEÜR"},
    {"SKR04", "1200", "Forderungen aus Lieferungen und Leistungen", "AR", 0.0, "EXEMPT", "", ""},
    {"SKR04", "1401", "Abziehbare Vorsteuer 7 %", "ASSET", 7.0, "REDUCED", "66",
     "Anlage EÜR Zeile 47"},
    {"SKR04", "1406", "Abziehbare Vorsteuer 19 %", "ASSET", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 47"},
    {"SKR04", "1460", "Geldtransit (Umbuchung Bank / Kasse)", "ASSET", 0.0, "EXEMPT", "", ""},
    {"SKR04", "1590", "Durchlaufende Posten", "ASSET", 0.0, "EXEMPT", "", ""},
    {"SKR04", "1600", "Kasse (Hauptkasse)", "CASH", 0.0, "EXEMPT", "", ""},
    {"SKR04", "1800", "Bank (Geschäftskonto)", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR04", "1810", "PayPal / Zahlungsdienstleister", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR04", "1820", "Amazon / eBay Verrechnungskonto", "BANK", 0.0, "EXEMPT", "", ""},
    {"SKR04", "2100", "Privatentnahmen allgemein", "EQUITY", 0.0, "EXEMPT", "", ""},
    {"SKR04", "2150", "Privatsteuern (Einkommensteuer / KiSt)", "EQUITY", 0.0, "EXEMPT", "", ""},
    {"SKR04", "2180", "Privateinlagen", "EQUITY", 0.0, "EXEMPT", "", ""},
    {"SKR04", "3300", "Verbindlichkeiten aus Lieferungen und Leistungen", "AP", 0.0, "EXEMPT", "",
     ""},
    {"SKR04", "3801", "Umsatzsteuer 7 %", "LIABILITY", 7.0, "REDUCED", "86", "Anlage EÜR Zeile 16"},
    {"SKR04", "3806", "Umsatzsteuer 19 %", "LIABILITY", 19.0, "STANDARD", "81",
     "Anlage EÜR Zeile 16"},
    {"SKR04", "3820", "Umsatzsteuer-Vorauszahlungen", "LIABILITY", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 48"},
    {"SKR04", "3840", "Umsatzsteuer laufendes Jahr", "LIABILITY", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 48"},
    {"SKR04", "4120", "Steuerfreie Ausfuhrlieferungen (Drittland)", "REVENUE", 0.0, "EXEMPT", "43",
     "Anlage EÜR Zeile 15"},
    {"SKR04", "4125", "Steuerfreie innergemeinschaftliche Lieferungen (EU)", "REVENUE", 0.0,
     "EXEMPT", "41", "Anlage EÜR Zeile 15"},
    {"SKR04", "4185", "Erlöse als Kleinunternehmer (§ 19 Abs. 1 UStG)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
    {"SKR04", "4186", "Erlöse Kleinunternehmer aus Warenverkäufen (§ 19 UStG)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
    {"SKR04", "4187", "Erlöse Kleinunternehmer aus Dienstleistungen (§ 19 UStG)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 11"},
    {"SKR04", "4200", "Erlöse (allgemein, ohne USt)", "REVENUE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 14"},
    {"SKR04", "4300", "Erlöse 7 % Umsatzsteuer", "REVENUE", 7.0, "REDUCED", "86",
     "Anlage EÜR Zeile 14"},
    {"SKR04", "4336", "Erlöse aus im anderen EU-Land steuerpflichtigen Leistungen (Reverse Charge)",
     "REVENUE", 0.0, "REVERSE_CHARGE", "21", "Anlage EÜR Zeile 15"},
    {"SKR04", "4400", "Erlöse 19 % Umsatzsteuer", "REVENUE", 19.0, "STANDARD", "81",
     "Anlage EÜR Zeile 14"},
    {"SKR04", "4569", "Provisionserlöse / Affiliate-Einnahmen 19 % USt", "REVENUE", 19.0,
     "STANDARD", "81", "Anlage EÜR Zeile 14"},
    {"SKR04", "4736", "Gewährte Skonti 19 % USt", "REVENUE", 19.0, "STANDARD", "81",
     "Anlage EÜR Zeile 14"},
    {"SKR04", "4610", "Entnahme von Gegenständen ohne USt (Kleinunternehmer)", "REVENUE", 0.0,
     "KLEINUNTERNEHMER", "", "Anlage EÜR Zeile 20"},
    {"SKR04", "4645", "Verwendung von Gegenständen für private Zwecke (19 % USt)", "REVENUE", 19.0,
     "STANDARD", "81", "Anlage EÜR Zeile 20"},
    {"SKR04", "5100", "Roh-, Hilfs- und Betriebsstoffe (19 % VSt)", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 23"},
    {"SKR04", "5200", "Wareneingang ohne Vorsteuer (Kleinunternehmer)", "EXPENSE", 0.0, "EXEMPT",
     "", "Anlage EÜR Zeile 23"},
    {"SKR04", "5300", "Wareneingang 7 % Vorsteuer", "EXPENSE", 7.0, "REDUCED", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR04", "5400", "Wareneingang 19 % Vorsteuer", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR04", "5800", "Bezugsnebenkosten / Eingangsfrachten", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 23"},
    {"SKR04", "5900", "Fremdleistungen / Subunternehmer (19 % VSt)", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 24"},
    {"SKR04", "5923", "Sonstige Leistungen EU-Unternehmer § 13b UStG", "EXPENSE", 0.0,
     "REVERSE_CHARGE", "46", "Anlage EÜR Zeile 24"},
    {"SKR04", "6020", "Löhne und Gehälter", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 25"},
    {"SKR04", "6110", "Gesetzliche soziale Aufwendungen", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 25"},
    {"SKR04", "6220", "Abschreibungen auf Sachanlagen (AfA)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 28"},
    {"SKR04", "6260", "Sofortabschreibung GWG (§ 6 Abs. 2 EStG)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 29"},
    {"SKR04", "6264", "Abschreibungen auf Sammelposten (Pool-AfA 5 Jahre)", "EXPENSE", 0.0,
     "EXEMPT", "", "Anlage EÜR Zeile 30"},
    {"SKR04", "6310", "Miete / Pacht Geschäftsräume", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 31"},
    {"SKR04", "6325", "Gas, Strom, Wasser (Betriebsräume)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 32"},
    {"SKR04", "6350", "Häusliches Arbeitszimmer / Homeoffice-Pauschale", "EXPENSE", 0.0, "EXEMPT",
     "", "Anlage EÜR Zeile 33"},
    {"SKR04", "6400", "Betriebliche Versicherungen (steuerfrei)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 37"},
    {"SKR04", "6420", "Beiträge (IHK, HWK, Berufsverbände)", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 37"},
    {"SKR04", "6470", "Reparaturen und Instandhaltung Maschinen / Geräte", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6495", "Wartungskosten für Hard- und Software / Hosting", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6520", "Kfz-Versicherungen", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 43"},
    {"SKR04", "6530", "Laufende Kfz-Betriebskosten / Tanken (19 % VSt)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 44"},
    {"SKR04", "6540", "Kfz-Reparaturen / Wartung (19 % VSt)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 44"},
    {"SKR04", "6600", "Werbekosten / Marketing / Google & Meta Ads", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6610", "Geschenke abzugsfähig bis 50 €", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 39"},
    {"SKR04", "6640", "Bewirtungskosten (70 % abzugsfähig)", "EXPENSE", 19.0, "STANDARD", "66",
     "Anlage EÜR Zeile 40"},
    {"SKR04", "6650", "Reisekosten Unternehmer Fahrtkosten", "EXPENSE", 0.0, "EXEMPT", "",
     "Anlage EÜR Zeile 41"},
    {"SKR04", "6670", "Reisekosten Unternehmer Übernachtung (7 % VSt)", "EXPENSE", 7.0, "REDUCED",
     "66", "Anlage EÜR Zeile 41"},
    {"SKR04", "6710", "Verpackungsmaterial / Kartonagen / Klebeband", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6740", "Ausgangsfrachten / Paketversand (DHL, DPD, Hermes)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6760", "Verkaufsprovisionen / Marktplatzgebühren (eBay, Amazon)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6800", "Porto / Briefmarken (Deutsche Post steuerfrei)", "EXPENSE", 0.0, "EXEMPT",
     "", "Anlage EÜR Zeile 37"},
    {"SKR04", "6805", "Telefon / Mobilfunk / Internet (19 % VSt)", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6815", "Bürobedarf / Druckzubehör / Kleinteile (19 % VSt)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6820", "Zeitschriften / Fachbücher / Fachliteratur (7 % VSt)", "EXPENSE", 7.0,
     "REDUCED", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6821", "Fortbildungskosten / Seminare / Fachkurse", "EXPENSE", 19.0, "STANDARD",
     "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6825", "Rechts- und Steuerberatung / Buchführungskosten", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 36"},
    {"SKR04", "6850", "Sonstiger Betriebsbedarf / Arbeitsmittel (19 % VSt)", "EXPENSE", 19.0,
     "STANDARD", "66", "Anlage EÜR Zeile 37"},
    {"SKR04", "6855", "Nebenkosten des Geldverkehrs / Kontoführung / PayPal-Gebühren", "EXPENSE",
     0.0, "EXEMPT", "", "Anlage EÜR Zeile 37"},
    {"SKR04", "7685", "Kfz-Steuer", "EXPENSE", 0.0, "EXEMPT", "", "Anlage EÜR Zeile 43"},
};

// Decodes the table's literals explicitly, so the keys built from them compare correctly with
// QString values that hold umlauts or other non-ASCII text.
QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// Turns NULL into a null QString, which Qt compares as equal to an empty one. The scan below
// therefore does not see a difference merely because a column was NULL. The text is copied out,
// since SQLite's own buffer does not outlive the next step of the statement.
QString columnText(const SQLite::Column& column) {
    return column.isNull() ? QString() : QString::fromUtf8(column.getText());
}

}  // namespace

// Can be run again on a database that is already filled: the first loop adds the accounts that are
// missing, and the second sets two accounts to a fixed text. The inserts have to come first, so
// that on a new database the two rows exist when they are updated.
void DatabaseHelper::seedFullChartOfAccounts(SQLite::Database& db) {
    // OR IGNORE skips a row that would break a uniqueness rule of the table and leaves the stored
    // one as it is, so a name the user has changed survives. It also means that editing a text in
    // the seed table does not reach an account that is already stored; that takes an UPDATE like
    // the one below.
    SQLite::Statement insert(db,
                             "INSERT OR IGNORE INTO accounts (chart_code, account_number, name, "
                             "account_type, default_tax_rate, tax_case, ustva_code, euer_line) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const SeedAccount& account : kSeedAccounts) {
        // A statement that has been run must be reset before SQLite accepts new values for it. On
        // the first pass this has no effect. Resetting does not clear the old values, so each of
        // the eight parameters is bound again for every account.
        insert.reset();
        // Parameters count from 1 and must follow the column list of the INSERT. The texts go in
        // as the UTF-8 bytes of the literals, with no detour through QString.
        insert.bind(1, account.chartCode);
        insert.bind(2, account.accountNumber);
        insert.bind(3, account.name);
        insert.bind(4, account.accountType);
        // The only field bound as a number; the double overload keeps it from being stored as
        // text.
        insert.bind(5, account.defaultTaxRate);
        insert.bind(6, account.taxCase);
        insert.bind(7, account.ustvaCode);
        insert.bind(8, account.euerLine);
        insert.exec();
    }

    // These two existed in older files under another name; they always get the seeded text.
    SQLite::Statement update(
        db,
        "UPDATE accounts SET name = ?, euer_line = ? WHERE chart_code = ? AND account_number = ?");
    // The pairs hold chart and number, because the number alone could hit an account of the other
    // chart. Unlike the inserts above, this overwrites whatever is stored, so a user's own name
    // for these two accounts does not survive a seeding run.
    for (const auto& [chart, number] : {std::pair{"SKR03", "8195"}, std::pair{"SKR04", "4185"}}) {
        update.reset();
        // The name and the form line repeat what the seed table holds for 8195 and 4185. Change
        // both places together, or the text given here will replace the one from the table right
        // after it was inserted.
        update.bind(1, "Erlöse als Kleinunternehmer (§ 19 Abs. 1 UStG)");
        update.bind(2, "Anlage EÜR Zeile 11");
        update.bind(3, chart);
        update.bind(4, number);
        // If no row matches, the update changes nothing and raises no error.
        update.exec();
    }
}

// Answers from the seed table alone and does not look at the database. It therefore says that
// chart and number are part of the standard set, not that the account is stored or still has its
// seeded name. Removing a row from the table also moves that account to the gentler repair meant
// for custom accounts.
bool DatabaseHelper::isSeededAccount(const QString& chartCode, const QString& accountNumber) {
    // Built on the first call and kept for the rest of the program; C++ makes sure that only one
    // thread fills it. The repair asks once per stored account, so a hash lookup replaces a walk
    // through the whole table for each of them.
    static const QSet<QString> keys = [] {
        QSet<QString> result;
        for (const SeedAccount& account : kSeedAccounts) {
            // Chart and number are joined into one key, for example "SKR03:8400". The same form
            // must be used in the lookup below, or no account would ever be found.
            result.insert(fromUtf8(account.chartCode) + QLatin1Char(':') +
                          fromUtf8(account.accountNumber));
        }
        return result;
    }();
    // The match is exact, including case and leading zeros: "SKR03:0027" is found, "SKR03:27" is
    // not.
    return keys.contains(chartCode + QLatin1Char(':') + accountNumber);
}

namespace {

// A pending change to one account, holding the texts as they will be after the repair. Only the id
// is needed to find the row again, so chart and number are not kept.
struct AccountRepair {
    qint64 id;
    // Both fields are filled even if only one of them differs, because the UPDATE writes both
    // columns.
    QString name, euerLine;
};

// The rows whose name or EÜR line the repair would change, from one full select.
std::vector<AccountRepair> accountRepairs(SQLite::Database& db) {
    // Changes are collected first and written by the caller after the select is finished, so the
    // table is not modified while it is still being read. It also lets the check and the repair
    // share this one scan.
    std::vector<AccountRepair> changes;
    // The order of the columns matters, because they are read by position below.
    SQLite::Statement select(
        db, "SELECT id, chart_code, account_number, name, euer_line FROM accounts");
    // Returns false after the last row, so an empty table simply gives an empty list.
    while (select.executeStep()) {
        // Result columns count from 0, unlike bound parameters, which count from 1. Index 0 is the
        // id and is read only for rows that change.
        const QString chart = columnText(select.getColumn(1));
        const QString number = columnText(select.getColumn(2));
        const QString name = columnText(select.getColumn(3));
        const QString euerLine = columnText(select.getColumn(4));
        // Word repairs would spoil correct custom names ("Broschüren"), so only seeded
        // accounts get them.
        const bool seeded = DatabaseHelper::isSeededAccount(chart, number);
        // The seeded flag picks between two strengths of repair: the one for seeded accounts, or
        // the encoding fix alone for accounts outside the standard charts. For example, 8400 in
        // SKR03 gets the first, while a number that is not in the seed table gets the second.
        const QString newName = seeded ? repairSeededAccountText(name) : fixUmlautEncoding(name);
        // The form line follows the same choice as the name, so a line the user wrote for a custom
        // account is spared the word repairs too.
        const QString newLine =
            seeded ? repairSeededAccountText(euerLine) : fixUmlautEncoding(euerLine);
        // One differing field is enough. Comparing old and new text, instead of looking for broken
        // characters, means that this list holds exactly the rows an update would alter.
        if (newName != name || newLine != euerLine) {
            // The values go in by position: id, name, form line. A NULL form line in a row whose
            // name changes is carried along as an empty string.
            changes.push_back({select.getColumn(0).getInt64(), newName, newLine});
        }
    }
    return changes;
}

}  // namespace

// Runs the whole scan and throws the list away, so it costs one full read of the accounts but
// writes nothing. A caller can use it to decide whether a repair is worth starting.
bool DatabaseHelper::accountsNeedRepair(SQLite::Database& db) {
    return !accountRepairs(db).empty();
}

// Does its own scan and does not rely on accountsNeedRepair having been called before. Calling
// both therefore reads the table twice. If an update fails, the exception leaves the loop, and
// whether the earlier updates stay depends on the caller's transaction; without one, SQLite
// commits each of them on its own.
void DatabaseHelper::repairBrokenUmlautsInAccounts(SQLite::Database& db) {
    const std::vector<AccountRepair> changes = accountRepairs(db);
    // With nothing to repair, no statement is prepared and the database is not written to.
    if (changes.empty()) return;
    // Sets only the two text columns and finds the row by its id, so the account number, the tax
    // settings and the other columns keep their values.
    SQLite::Statement update(db, "UPDATE accounts SET name = ?, euer_line = ? WHERE id = ?");
    for (const AccountRepair& change : changes) {
        // Needed before binding again, as in the seeding loops. All three parameters are replaced
        // on every pass, so nothing of the previous account is left over.
        update.reset();
        // SQLiteCpp copies a bound std::string, so this temporary may go away before the statement
        // runs.
        update.bind(1, change.name.toUtf8().toStdString());
        update.bind(2, change.euerLine.toUtf8().toStdString());
        // On some platforms qint64 and int64_t are different types of the same size. The cast
        // picks the 64-bit overload of bind, where the call could otherwise be ambiguous.
        update.bind(3, static_cast<int64_t>(change.id));
        update.exec();
    }
}

}  // namespace kassolto
