/*
 * Builds three semicolon-separated exports from journal entries: a DATEV posting batch, a sheet of
 * tax totals and a plain journal list. The builders take the entries as given and use the year
 * only for header texts, so the caller has to select the year's entries first, which entriesOfYear
 * does. Each builder returns text and writes no file; encodeDatev turns the DATEV text into single
 * bytes as a last step. Text columns go through small helpers that double quotes and, in the
 * journal list, guard against formulas.
 */
#include "services/data_exchange_export.h"

#include <cmath>
#include <unordered_map>

#include "models/money.h"
#include "services/file_text.h"
#include "services/reporting_service.h"

namespace kassolto::dataexchange {

// Works on the text of the booking date, which has to start with the year as in "2024-03-05". The
// "-" in the prefix makes the year match as a whole. Order is kept and the entries are copied.
std::vector<JournalEntry> entriesOfYear(const std::vector<JournalEntry>& entries, int year) {
    const QString prefix = QString::number(year) + QLatin1Char('-');
    std::vector<JournalEntry> out;
    for (const JournalEntry& e : entries) {
        if (e.bookingDate.startsWith(prefix)) out.push_back(e);
    }
    return out;
}

namespace {

QString quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// An unknown account number gives an empty type, which datevBuKeyFor then treats as neither
// revenue nor expense.
QString accountType(const std::vector<AccountItem>& accounts, const QString& number) {
    for (const AccountItem& a : accounts) {
        if (a.accountNumber == number) return a.accountType;
    }
    return QString();
}

// Every control character a blank, so a record never breaks; quotes are doubled.
QString datevText(const QString& text) {
    QString out = filetext::datevControlsAsBlanks(text);
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return out;
}

}  // namespace

// Works in two steps: a key is first derived from the entry and the small-business setting, then
// mapped by the accounts involved. Revenue is looked for on the credit side and expense on the
// debit side, so an account on the opposite side does not count.
QString datevBuKeyFor(const JournalEntry& e, const CompanySettings& settings,
                      const std::vector<AccountItem>& accounts) {
    const QString key = filetext::datevBuKeyByTaxRate(
        e, settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19"));
    const bool revenue = accountType(accounts, e.creditAccount) == QLatin1String("REVENUE");
    const bool expense = accountType(accounts, e.debitAccount) == QLatin1String("EXPENSE");
    return filetext::mappedDatevBuKey(key, revenue, expense);
}

// Writes the batch header, the column names and one record per entry. The creation time comes in
// as a parameter, so the same arguments give the same text.
QString buildDatevExtfCsv(const std::vector<JournalEntry>& entries,
                          const CompanySettings& settings, int year,
                          const std::vector<AccountItem>& accounts, const QDateTime& createdAt) {
    const QString y = QString::number(year);
    // The quotes are part of the value. Every chart other than SKR04 is written as "03".
    const QString chart = settings.chartOfAccounts == QLatin1String("SKR04")
                              ? QStringLiteral("\"04\"")
                              : QStringLiteral("\"03\"");
    QString text;
    // Only an estimate to avoid repeated growth; a longer text still works.
    text.reserve(1200 + static_cast<qsizetype>(entries.size()) * 140);
    // The year is spliced in three times: for 2024 the header holds 20240101, then 20240101 and
    // 20241231 as the limits of the period. Fields are told apart by position alone, so a
    // semicolon added or dropped shifts everything after it.
    text += QStringLiteral("\"EXTF\";700;21;\"Buchungsstapel\";12;") +
            createdAt.toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
            QStringLiteral(";;\"VELTRA\";") + quoted(settings.companyName) +
            QStringLiteral(";;10001;10001;") + y + QStringLiteral("0101;4;") + y +
            QStringLiteral("0101;") + y +
            QStringLiteral("1231;\"Kassolto\";;1;0;0;\"EUR\";;;;\"\";") + chart +
            QStringLiteral(";;\n");
    text += QStringLiteral(
        "Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;Kurs;Basis-Umsatz;"
        "WKZ Basis-Umsatz;Konto;Gegenkonto (ohne BU-Schlüssel);BU-Schlüssel;Belegdatum;"
        "Belegfeld 1;Belegfeld 2;Skonto;Buchungstext;Postensperre;Diverse Adressnummer;"
        "Geschäftspartnerbank;Sachverhalt;Zinssperre;Beleglink;Beleginfo - Art 1;"
        "Beleginfo - Inhalt 1;Beleginfo - Art 2;Beleginfo - Inhalt 2;Beleginfo - Art 3;"
        "Beleginfo - Inhalt 3;Beleginfo - Art 4;Beleginfo - Inhalt 4;Beleginfo - Art 5;"
        "Beleginfo - Inhalt 5;Beleginfo - Art 6;Beleginfo - Inhalt 6;Beleginfo - Art 7;"
        "Beleginfo - Inhalt 7;Beleginfo - Art 8;Beleginfo - Inhalt 8;KOST1 - Kostenstelle;"
        "KOST2 - Kostenstelle;Kost-Menge;EU-Land u. UStID;EU-Steuersatz;"
        "Abw. Versteuerungsart;Sachverhalt L+L;Funktionsergänzung L+L;"
        "BU 49 Hauptfunktionstyp;BU 49 Hauptfunktionsnummer;BU 49 Funktionsergänzung;"
        "Zusatzinformation - Art 1;Zusatzinformation- Inhalt 1;Festschreibung\n");
    // The posting text is field 14 of the 50 named above. These 36 semicolons lead past the unused
    // columns to field 50, the lock flag, so a column added to or removed from the end of the list
    // changes this number.
    const QString trailing = QString(36, QLatin1Char(';'));
    for (const JournalEntry& e : entries) {
        // The amount is written without its sign, which moves into the next field: -119 is written
        // as 119 with "H". Zero counts as "S".
        text += money::commaAmount(std::fabs(e.grossAmount));
        text += e.grossAmount >= 0.0 ? QLatin1String(";\"S\";\"EUR\";;;;")
                                     : QLatin1String(";\"H\";\"EUR\";;;;");
        text += e.debitAccount + QLatin1Char(';') + e.creditAccount + QLatin1Char(';');
        text += quoted(datevBuKeyFor(e, settings, accounts)) + QLatin1Char(';');
        text += filetext::datevBelegdatum(e.bookingDate) + QLatin1Char(';');
        // Closes field 11, writes an empty quoted field 12 and leaves field 13 empty, so that the
        // posting text lands in field 14.
        text += QLatin1Char('"') + datevText(e.docNumber) + QStringLiteral("\";\"\";;");
        text += QLatin1Char('"') + datevText(e.description) + QLatin1Char('"');
        text += trailing;
        text += e.isLocked ? QLatin1String("1\n") : QLatin1String("0\n");
    }
    return text;
}

QByteArray encodeDatev(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Goes by whole code points. A character outside the basic plane, stored as two UTF-16 units,
    // thus becomes one "?" instead of two.
    for (char32_t cp : text.toUcs4()) {
        // Up to 0xFF the code point equals the Latin-1 byte, so "ü" is written as 0xFC. The euro
        // sign, U+20AC, lies above it and ends up as "?".
        if (cp <= 0xFF)
            out.append(static_cast<char>(cp));
        else if (cp == 0x2013 || cp == 0x2014)
            out.append('-');
        else
            out.append('?');
    }
    return out;
}

// Adds up the tax figures in one pass over the entries, while the income and expense totals come
// from ReportingService. Entries with another tax case, or with a rate below the limits used here,
// do not enter the sums of this loop.
QString buildElsterCsv(const std::vector<JournalEntry>& entries,
                       const std::vector<AccountItem>& accounts, const CompanySettings& settings,
                       int year) {
    const EuerResult euer = ReportingService::computeEuer(accounts, entries);
    double kz81 = 0.0, kz86 = 0.0, rcBase = 0.0, rcTax = 0.0, inputTax = 0.0;
    for (const JournalEntry& e : entries) {
        // The credit account decides the side: a first digit of 4 or 8 counts as revenue.
        // Otherwise the entry's tax is added to the input tax.
        const bool revenueSide = e.creditAccount.startsWith(QLatin1Char('4')) ||
                                 e.creditAccount.startsWith(QLatin1Char('8'));
        // The tax is counted twice on purpose, as owed and as deductible. A net amount of 1000
        // with 190 tax adds 1000 to rcBase and 190 to both rcTax and inputTax, so the two cancel
        // out. The account side plays no part here.
        if (e.taxCase == QLatin1String("REVERSE_CHARGE")) {
            rcBase += e.netAmount;
            rcTax += e.taxAmount;
            inputTax += e.taxAmount;
        } else if (e.taxCase == QLatin1String("STANDARD") && e.taxRate >= 18.0) {
            if (revenueSide)
                kz81 += e.netAmount;
            else
                inputTax += e.taxAmount;
        } else if (e.taxCase == QLatin1String("REDUCED") && e.taxRate >= 6.0) {
            if (revenueSide)
                kz86 += e.netAmount;
            else
                inputTax += e.taxAmount;
        }
    }
    const auto amount = [](double v) { return money::commaAmount(v); };
    QString t;
    t += QStringLiteral("ELSTER-Uebergabewerte;Wirtschaftsjahr %1;").arg(year) +
         settings.companyName + QLatin1Char('\n');
    t += QStringLiteral("Steuernummer;") + settings.taxNumber + QLatin1Char('\n');
    t += QStringLiteral("USt-IdNr.;") + settings.vatId + QLatin1Char('\n');
    t += QStringLiteral("Besteuerungsart;") +
         (settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19")
              ? QStringLiteral("Kleinunternehmer (§ 19 UStG)")
              : QStringLiteral("Regelbesteuerung")) +
         QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("Kennzahl / Zeile;Bezeichnung;Betrag (EUR)\n");
    t += QStringLiteral("Anlage EUER Zeile 14;Betriebseinnahmen (Netto);") +
         amount(euer.totalIncomeNet) + QLatin1Char('\n');
    t += QStringLiteral("Anlage EUER;Betriebsausgaben gesamt (Netto);") +
         amount(euer.totalExpenseNet) + QLatin1Char('\n');
    t += QStringLiteral("Anlage EUER;Steuerpflichtiger Gewinn / Verlust;") +
         amount(euer.profitNet) + QLatin1Char('\n');
    t += QStringLiteral("UStVA KZ 81;Steuerpflichtige Umsaetze 19 % (Bemessungsgrundlage);") +
         amount(kz81) + QLatin1Char('\n');
    t += QStringLiteral("UStVA KZ 86;Steuerpflichtige Umsaetze 7 % (Bemessungsgrundlage);") +
         amount(kz86) + QLatin1Char('\n');
    t += QStringLiteral("Reverse Charge § 13b;Steuerpflichtige Leistungen Bemessungsgrundlage;") +
         amount(rcBase) + QLatin1Char('\n');
    t += QStringLiteral("Reverse Charge § 13b;Geschuldete Steuer 19 %;") + amount(rcTax) +
         QLatin1Char('\n');
    t += QStringLiteral("UStVA KZ 66;Abziehbare Vorsteuerbetraege (inkl. § 13b);") +
         amount(inputTax) + QLatin1Char('\n');
    return t;
}

namespace {

// Spreadsheets run a cell that begins with one of these as a formula.
QString guardedCell(const QString& text) {
    // at(0) needs a non-empty text. Only the first character matters, so "=1+1" becomes "'=1+1"
    // while "a=1" stays unchanged.
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            return QLatin1Char('\'') + text;
    }
    return text;
}

QString plainOrQuoted(const QString& raw) {
    // The guard has to come before the quoting, since a quoted text begins with a quote and its
    // real first character would no longer be seen. "=A;1" becomes "'=A;1" and is then wrapped in
    // quotes because of the semicolon.
    const QString text = guardedCell(raw);
    for (QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return quoted(text);
    }
    return text;
}

}  // namespace

QString buildJournalCsv(const std::vector<JournalEntry>& entries) {
    QString t = QStringLiteral(
        "Beleg-Nr.;Buchungsdatum;Belegdatum;Soll;Haben;Netto;USt;Brutto;Steuersatz;Steuerfall;"
        "Buchungstext;Status\n");
    for (const JournalEntry& e : entries) {
        // Document number and accounts are quoted only when needed, the description always.
        // Amounts skip the guard, so a negative one keeps its leading minus and stays a number.
        // The tax rate is rounded to a whole number, so 10.7 appears as 11.
        t += plainOrQuoted(e.docNumber) + QLatin1Char(';') + e.bookingDate + QLatin1Char(';') +
             e.documentDate + QLatin1Char(';') + plainOrQuoted(e.debitAccount) +
             QLatin1Char(';') + plainOrQuoted(e.creditAccount) + QLatin1Char(';') +
             money::commaAmount(e.netAmount) + QLatin1Char(';') +
             money::commaAmount(e.taxAmount) + QLatin1Char(';') +
             money::commaAmount(e.grossAmount) + QLatin1Char(';') +
             QString::number(static_cast<qint64>(std::llround(e.taxRate))) + QLatin1Char(';') +
             e.taxCase + QLatin1Char(';') + quoted(guardedCell(e.description)) +
             QLatin1Char(';') +
             (e.isLocked ? QStringLiteral("Festgeschrieben") : QStringLiteral("Offen")) +
             QLatin1Char('\n');
    }
    return t;
}

}  // namespace kassolto::dataexchange
