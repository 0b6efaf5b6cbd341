#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

#include "models/account_item.h"
#include "models/journal_entry.h"
#include "services/csv_reading.h"

namespace kassolto {

// Rules of the mass CSV import and its mapping templates, free of widgets.
namespace dataexchange {

// True when the lower-cased text names one of the suppliers that bill under § 13b.
bool matchesReverseCharge(const QString& text);

// Booking texts are cut to this many characters when imported.
inline constexpr qsizetype kMaxBookingTextLength = 1000;
// The text cut to kMaxBookingTextLength; cut (when given) tells whether it was.
QString cutBookingText(const QString& text, bool* cut = nullptr);
// The note a finished import adds for the texts it cut ("<k> Texte gekürzt"), after the given
// separator; empty when none was cut.
QString shortenedTextsNote(int shortened, const QString& separator);

// The trimmed cell, empty when the index is outside the row.
QString cellAt(const QStringList& row, int index);

struct ImportOptions {
    csv::ColumnMapping mapping;
    QString importMode = QStringLiteral("AUTO_SIGN");
    QString channel = QStringLiteral("BANK");
    QString moneyAccount = QStringLiteral("1200");
    QString defaultIncomeAccount = QStringLiteral("4400");
    QString defaultExpenseAccount = QStringLiteral("4930");
    double defaultTaxRate = 19.0;
    bool smallBusiness = false;  // tax mode KLEINUNTERNEHMER_19
    QString fileName;            // last component of the loaded path
    int fiscalYear = 0;
    QString today;      // yyyy-MM-dd
    QString createdAt;  // ISO-8601 local time
};

struct ImportPlan {
    // Entries in file order; an empty docNumber is drawn from the year's BU numbers on storing.
    std::vector<JournalEntry> entries;
    std::vector<int> dataRowNumbers;  // 1-based data row of each entry
    int skipped = 0;                  // rows without an amount or with an impossible date
    int shortenedTexts = 0;           // booking texts cut to kMaxBookingTextLength
};

// Computes every row's booking; stores nothing.
ImportPlan planCsvImport(const std::vector<QStringList>& rows, const ImportOptions& options);

// --- mapping templates ---
struct TemplateFields {
    QString delimiter = QStringLiteral(";");
    bool hasHeaderRow = true;
    csv::ColumnMapping mapping;
    QString importMode = QStringLiteral("AUTO_SIGN");
    QString defaultChannel = QStringLiteral("BANK");
    QString defaultIncomeAccount;
    QString defaultExpenseAccount;
    double defaultTaxRate = 19.0;
};

// The column index for a stored value: taken when 0 <= value < columnCount, else -1.
int clampCol(const nlohmann::ordered_json* value, int columnCount);

// The 15 members in their fixed order.
nlohmann::ordered_json templateToJson(const TemplateFields& fields);

// Takes the members over in table order; a missing or null member gives its default, a member
// of another type stops the apply there (the earlier members stay taken).
void applyTemplateJson(const nlohmann::ordered_json& object, int columnCount,
                       TemplateFields& fields);

// The templates file's object, or an empty object for any other content.
nlohmann::ordered_json parseTemplatesFile(const QByteArray& bytes);
QByteArray serializeTemplates(const nlohmann::ordered_json& templates);

}  // namespace dataexchange
}  // namespace kassolto
