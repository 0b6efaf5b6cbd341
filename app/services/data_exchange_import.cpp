/*
 * Turns CSV rows into journal entries in memory and carries the column mapping between JSON and
 * TemplateFields. planCsvImport takes each row through amount, date, direction, tax and accounts,
 * and either counts it as skipped or appends an entry with its row number. For templates,
 * parseTemplatesFile yields the object whose members applyTemplateJson copies into the fields,
 * while templateToJson and serializeTemplates go the other way. No state is kept between calls;
 * results travel in return values or in the fields passed by reference.
 */
#include "services/data_exchange_import.h"

#include <cmath>

#include "models/money.h"

namespace kassolto::dataexchange {

bool matchesReverseCharge(const QString& text) {
    // Entries must be lower case, because only the searched text is lowered before the comparison.
    // A hit at any position in the text counts.
    static const char16_t* const kWords[] = {
        u"ebay",   u"google play", u"google ireland", u"google ads", u"meta",
        u"facebook", u"instagram", u"amazon services europe", u"amazon eu", u"apple",
        u"paypal", u"openai",      u"chatgpt",        u"adobe",      u"microsoft",
        u"hetzner", u"stripe",     u"shopify",        u"canva",      u"zoom",
        u"linkedin", u"tiktok"};
    const QString lowered = text.toLower();
    for (const char16_t* w : kWords) {
        if (lowered.contains(QStringView(w))) return true;
    }
    return false;
}

QString cellAt(const QStringList& row, int index) {
    // An unmapped column (-1) and a row shorter than the others both read as an empty cell, so
    // callers may pass a mapping index unchecked.
    if (index < 0 || index >= row.size()) return QString();
    return csv::trimCsv(row.at(index));
}

namespace {

bool isIncome(const QString& mode, const QString& indicatorCell, double v) {
    // A fixed mode beats the indicator cell, and the cell beats the sign. In any other mode,
    // "Soll" beside 50.00 is an expense despite the positive amount, while an empty cell beside
    // -12.50 falls through to the sign and is an expense too.
    if (mode == QLatin1String("ONLY_INCOME")) return true;
    if (mode == QLatin1String("ONLY_EXPENSE")) return false;
    const QString ind = indicatorCell.toLower();
    // The single letters "s" and "h" must be the whole cell; as substrings they would hit many
    // unrelated words, "h" even in "Haben".
    if (ind.contains(QLatin1String("soll")) || ind.contains(QLatin1String("ausgabe")) ||
        ind == QLatin1String("s"))
        return false;
    if (ind.contains(QLatin1String("haben")) || ind.contains(QLatin1String("einnahme")) ||
        ind == QLatin1String("h"))
        return true;
    return v >= 0.0;
}

bool allDigits(const QString& text) {
    // An empty cell is no number, which sends a row without a counter account to the default
    // account. Only ASCII digits pass; QChar::isDigit would also let digits of other scripts
    // through.
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

}  // namespace

QString cutBookingText(const QString& text, bool* cut) {
    // The length counts UTF-16 units: a text of exactly 1000 stays whole, one of 1001 loses its
    // last unit and sets the flag.
    const bool tooLong = text.size() > kMaxBookingTextLength;
    if (cut) *cut = tooLong;
    return tooLong ? text.left(kMaxBookingTextLength) : text;
}

QString shortenedTextsNote(int shortened, const QString& separator) {
    if (shortened <= 0) return QString();
    return separator + QStringLiteral("%1 Texte gekürzt").arg(shortened);
}

// Each row either raises skipped or adds one element to both entries and dataRowNumbers, so these
// two vectors stay equal in length and share their index.
ImportPlan planCsvImport(const std::vector<QStringList>& rows, const ImportOptions& o) {
    using money::roundCents;
    ImportPlan plan;
    plan.entries.reserve(rows.size());
    plan.dataRowNumbers.reserve(rows.size());
    const csv::ColumnMapping& m = o.mapping;
    const QString fallbackText = QStringLiteral("CSV-Import (%1)").arg(o.fileName);
    int rowNumber = 0;
    for (const QStringList& row : rows) {
        // Counted before any skip, so the number still points at the input row: if row 1 is
        // skipped and row 2 booked, the first entry carries 2.
        ++rowNumber;
        const auto grossCell =
            m.grossAmount >= 0 ? csv::parseGermanOrUsNumber(cellAt(row, m.grossAmount))
                               : std::nullopt;
        const auto netCell = m.netAmount >= 0
                                 ? csv::parseGermanOrUsNumber(cellAt(row, m.netAmount))
                                 : std::nullopt;
        const bool hasGross = grossCell.has_value();
        const bool hasNet = netCell.has_value();
        const double grossValue = grossCell.value_or(0.0);
        const double netValue = netCell.value_or(0.0);
        if (!hasGross && !hasNet) {
            ++plan.skipped;
            continue;
        }
        // Gross takes precedence whenever it could be read, and its sign is the one isIncome sees.
        // A row with gross 0.00 is therefore skipped even if its net cell holds an amount.
        const double v = hasGross ? grossValue : netValue;
        if (std::fabs(v) < money::kTolerance) {
            ++plan.skipped;
            continue;
        }
        const QString date = m.date < 0 ? o.today
                                         : csv::parseAnyDateToIso(cellAt(row, m.date),
                                                                  o.fiscalYear);
        // A day that does not exist would be booked and counted in the wrong month.
        if (!csv::isRealIsoDate(date)) {
            ++plan.skipped;
            continue;
        }
        const bool income = isIncome(o.importMode, cellAt(row, m.direction), v);
        QString text = cellAt(row, m.description);
        if (text.isEmpty()) text = fallbackText;
        // Searched in the full text, before cutting, so a supplier named beyond the length limit
        // still counts. Income and small businesses never get this case.
        const bool reverseCharge = !o.smallBusiness && !income && matchesReverseCharge(text);
        double rate = reverseCharge ? 19.0 : o.defaultTaxRate;
        // The rate is settled in this order: 0 for a small business, 19 for reverse charge, then a
        // readable rate cell, then the default. An unreadable cell leaves the default standing.
        if (o.smallBusiness) {
            rate = 0.0;
        } else if (m.taxRate >= 0 && !reverseCharge) {
            if (const auto r = csv::parseGermanOrUsNumber(cellAt(row, m.taxRate))) rate = *r;
        }
        // Amounts are stored without sign; the direction survives only in the choice of debit and
        // credit account. When the row gives both amounts, the tax is their difference and the
        // rate plays no part in it.
        double g = 0.0, n = 0.0, t = 0.0;
        if (hasGross && hasNet) {
            g = roundCents(std::fabs(grossValue));
            n = roundCents(std::fabs(netValue));
            t = roundCents(g - n);
        } else if (hasGross) {
            g = roundCents(std::fabs(grossValue));
            // Tax is taken as the difference, not computed from the rate, so net and tax add up to
            // the gross to the cent: 119.00 at 19 gives 100.00 net and 19.00 tax.
            n = rate > 0.0 ? roundCents(g / (1.0 + rate / 100.0)) : g;
            t = roundCents(g - n);
        } else {
            n = roundCents(std::fabs(netValue));
            t = rate > 0.0 ? roundCents(n * rate / 100.0) : 0.0;
            g = roundCents(n + t);
        }
        JournalEntry e;
        e.docNumber = cellAt(row, m.docNumber);
        e.bookingDate = date;
        e.documentDate = date;
        e.accountChannel = o.channel;
        // Only a plain account number may reach the unquoted account fields of the exports.
        QString counter = cellAt(row, m.counterAccount);
        if (!allDigits(counter)) counter = income ? o.defaultIncomeAccount : o.defaultExpenseAccount;
        // Income debits the money account and credits the counter account; an expense swaps the
        // two.
        e.debitAccount = income ? o.moneyAccount : counter;
        e.creditAccount = income ? counter : o.moneyAccount;
        e.netAmount = n;
        e.taxAmount = t;
        e.grossAmount = g;
        e.taxRate = rate;
        // The order matters: a reverse-charge row also has rate 19 and would otherwise end as
        // STANDARD. By rate alone, 19 gives STANDARD, 7 REDUCED and 0 EXEMPT.
        e.taxCase = o.smallBusiness   ? QStringLiteral("KLEINUNTERNEHMER")
                    : reverseCharge   ? QStringLiteral("REVERSE_CHARGE")
                    : rate >= 18.0    ? QStringLiteral("STANDARD")
                    : rate >= 6.0     ? QStringLiteral("REDUCED")
                                      : QStringLiteral("EXEMPT");
        bool cut = false;
        e.description = cutBookingText(text, &cut);
        if (cut) ++plan.shortenedTexts;
        e.createdAt = o.createdAt;
        plan.entries.push_back(std::move(e));
        plan.dataRowNumbers.push_back(rowNumber);
    }
    return plan;
}

int clampCol(const nlohmann::ordered_json* value, int columnCount) {
    if (value == nullptr || value->is_null()) return -1;
    const auto v = value->get<qint64>();
    // The range is tested on the 64-bit value before narrowing, so a huge stored number cannot
    // wrap into a valid index. With 8 columns, 7 stays 7 and 8 becomes -1.
    return v >= 0 && v < columnCount ? static_cast<int>(v) : -1;
}

nlohmann::ordered_json templateToJson(const TemplateFields& f) {
    // ordered_json keeps insertion order, so the sequence of these assignments is the order in the
    // written file.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["delimiter"] = f.delimiter.toStdString();
    o["hasHeaderRow"] = f.hasHeaderRow;
    o["colDate"] = f.mapping.date;
    o["colDocNumber"] = f.mapping.docNumber;
    o["colDescription"] = f.mapping.description;
    o["colGrossAmount"] = f.mapping.grossAmount;
    o["colNetAmount"] = f.mapping.netAmount;
    o["colTaxRate"] = f.mapping.taxRate;
    o["colDirection"] = f.mapping.direction;
    o["colCounterAccount"] = f.mapping.counterAccount;
    o["importMode"] = f.importMode.toStdString();
    o["defaultChannel"] = f.defaultChannel.toStdString();
    o["defaultIncomeAccount"] = f.defaultIncomeAccount.toStdString();
    o["defaultExpenseAccount"] = f.defaultExpenseAccount.toStdString();
    o["defaultTaxRate"] = f.defaultTaxRate;  // a double: written with its fraction, 19.0
    return o;
}

namespace {

// Stops the apply (by returning false) when present with the wrong type.
const nlohmann::ordered_json* member(const nlohmann::ordered_json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    // The pointer refers into o and is valid only as long as o lives unchanged. Missing and null
    // both come back as nullptr, so callers treat them alike.
    return &*it;
}

}  // namespace

void applyTemplateJson(const nlohmann::ordered_json& o, int columnCount, TemplateFields& f) {
    if (!o.is_object()) return;
    // Both lambdas return false to mean "stop here" and leave their target untouched in that case;
    // the caller must return at once to keep the later fields as they were.
    auto text = [&](const char* key, QString& target, const QString& fallback) {
        const auto* v = member(o, key);
        if (v == nullptr) {
            target = fallback;
            return true;
        }
        if (!v->is_string()) return false;
        target = QString::fromStdString(v->get<std::string>());
        return true;
    };
    auto column = [&](const char* key, int& target) {
        const auto* v = member(o, key);
        // A column written "2" or 2.0 is not an integer.
        if (v != nullptr && !v->is_number_integer()) return false;
        target = clampCol(v, columnCount);
        return true;
    };
    if (!text("delimiter", f.delimiter, QStringLiteral(";"))) return;
    if (const auto* v = member(o, "hasHeaderRow")) {
        if (!v->is_boolean()) return;
        f.hasHeaderRow = v->get<bool>();
    } else {
        f.hasHeaderRow = true;
    }
    csv::ColumnMapping& m = f.mapping;
    if (!column("colDate", m.date) || !column("colDocNumber", m.docNumber) ||
        !column("colDescription", m.description) || !column("colGrossAmount", m.grossAmount) ||
        !column("colNetAmount", m.netAmount) || !column("colTaxRate", m.taxRate) ||
        !column("colDirection", m.direction) || !column("colCounterAccount", m.counterAccount))
        return;
    if (!text("importMode", f.importMode, QStringLiteral("AUTO_SIGN"))) return;
    if (!text("defaultChannel", f.defaultChannel, QStringLiteral("BANK"))) return;
    // The field is its own fallback, so a template without this member keeps the account already
    // set instead of clearing it.
    if (!text("defaultIncomeAccount", f.defaultIncomeAccount, f.defaultIncomeAccount)) return;
    if (!text("defaultExpenseAccount", f.defaultExpenseAccount, f.defaultExpenseAccount)) return;
    // A missing rate likewise keeps the current one. Both 19 and 19.0 are accepted.
    if (const auto* v = member(o, "defaultTaxRate")) {
        if (!v->is_number()) return;
        f.defaultTaxRate = v->get<double>();
    }
}

nlohmann::ordered_json parseTemplatesFile(const QByteArray& bytes) {
    try {
        auto parsed = nlohmann::ordered_json::parse(bytes.constData(),
                                                    bytes.constData() + bytes.size());
        // Valid JSON of another kind, such as an array, drops through to the empty object, as do
        // empty bytes, on which the parser throws.
        if (parsed.is_object()) return parsed;
    } catch (const std::exception&) {
    }
    return nlohmann::ordered_json::object();
}

QByteArray serializeTemplates(const nlohmann::ordered_json& templates) {
    return QByteArray::fromStdString(templates.dump());
}

}  // namespace kassolto::dataexchange
