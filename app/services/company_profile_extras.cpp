/*
 * Keeps the extra company profile values in a JSON file in the data folder and converts them both
 * ways. Loading parses the file and hands the object to fromJson, which starts from the defaults
 * and overwrites what the file supplies; saving goes through toJson and toFileContent. The two
 * directions treat trouble differently: load turns every failure into the defaults, while save
 * throws.
 */
#include "services/company_profile_extras.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "models/errors.h"

namespace kassolto {

namespace {

using Json = nlohmann::ordered_json;

// Leaves the field untouched when the key is absent or null, so the caller must have put the
// default there first.
void readText(const Json& object, const char* key, QString& field) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    if (!it->is_string()) {
        throw FormatError(QStringLiteral("Ungültiger Wert für %1.").arg(QLatin1String(key)));
    }
    field = QString::fromStdString(it->get<std::string>());
}

// Only a JSON boolean is taken; 1 or the text "true" throws.
void readFlag(const Json& object, const char* key, bool& field) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    if (!it->is_boolean()) {
        throw FormatError(QStringLiteral("Ungültiger Wert für %1.").arg(QLatin1String(key)));
    }
    field = it->get<bool>();
}

// The JSON library throws when it dumps invalid UTF-8, so texts are converted here before they
// enter an object.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// Built once, on the first call, and alive until the program ends, so the reference may be kept.
const CompanyProfileExtras& CompanyProfileExtras::defaults() {
    static const CompanyProfileExtras value;
    return value;
}

QString CompanyProfileExtras::file(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QString::fromLatin1(kFileName));
}

// One wrong value costs the whole file: fromJson throws on it, the catch takes over, and the good
// values beside it are dropped for the defaults as well.
CompanyProfileExtras CompanyProfileExtras::load(const QString& dataFolder) {
    try {
        const QString path = file(dataFolder);
        QFile input(path);
        if (!input.exists()) return defaults();
        if (!input.open(QIODevice::ReadOnly)) return defaults();
        const QByteArray bytes = input.readAll();
        // The parser refuses invalid UTF-8 inside texts as well.
        const Json object = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (!object.is_object()) return defaults();
        return fromJson(object);
    } catch (...) {
        return defaults();
    }
}

void CompanyProfileExtras::save(const QString& dataFolder) const {
    const QString path = file(dataFolder);
    // QSaveFile writes to a temporary file and replaces the real one only on commit. If opening,
    // writing or committing fails, the previous file stays as it was.
    QSaveFile output(path);
    const QByteArray content = toFileContent();
    if (!output.open(QIODevice::WriteOnly) || output.write(content) != content.size() ||
        !output.commit()) {
        throw FileSystemError(QStringLiteral("Profildatei konnte nicht geschrieben werden."), path);
    }
}

// Keys not read here are not kept, so they are gone from the file after a load and a save. A new
// field must be added both here and in toJson.
CompanyProfileExtras CompanyProfileExtras::fromJson(const Json& object) {
    if (!object.is_object()) throw FormatError(QStringLiteral("Kein JSON-Objekt."));
    CompanyProfileExtras extras;
    readText(object, "phone", extras.phone);
    readText(object, "email", extras.email);
    readText(object, "website", extras.website);
    readText(object, "bankName", extras.bankName);
    readText(object, "footerExtraLine", extras.footerExtraLine);
    readText(object, "accentHex", extras.accentHex);
    readText(object, "logoPath", extras.logoPath);
    readFlag(object, "logoOnLeft", extras.logoOnLeft);
    readText(object, "introText", extras.introText);
    readText(object, "closingText", extras.closingText);
    readFlag(object, "showServiceDate", extras.showServiceDate);
    readFlag(object, "showTaxColumn", extras.showTaxColumn);
    readFlag(object, "showPaymentStatusBox", extras.showPaymentStatusBox);
    readFlag(object, "showZebraRows", extras.showZebraRows);
    return extras;
}

Json CompanyProfileExtras::toJson() const {
    // The ordered JSON type keeps the order of insertion, so the order of these lines is the order
    // in the file.
    Json object = Json::object();
    object["phone"] = utf8(phone);
    object["email"] = utf8(email);
    object["website"] = utf8(website);
    object["bankName"] = utf8(bankName);
    object["footerExtraLine"] = utf8(footerExtraLine);
    object["accentHex"] = utf8(accentHex);
    object["logoPath"] = utf8(logoPath);
    object["logoOnLeft"] = logoOnLeft;
    object["introText"] = utf8(introText);
    object["closingText"] = utf8(closingText);
    object["showServiceDate"] = showServiceDate;
    object["showTaxColumn"] = showTaxColumn;
    object["showPaymentStatusBox"] = showPaymentStatusBox;
    object["showZebraRows"] = showZebraRows;
    return object;
}

QByteArray CompanyProfileExtras::toFileContent() const {
    // Compact, and every character other than the ones JSON must escape written as itself.
    return QByteArray::fromStdString(toJson().dump(-1, ' ', false));
}

// Five texts in a row, ordered by name and not as the fields are declared: the compiler cannot
// notice two swapped arguments. Everything else, the design values included, comes from this
// object.
CompanyProfileExtras CompanyProfileExtras::copyWith(const QString& newBankName,
                                                    const QString& newEmail,
                                                    const QString& newFooterExtraLine,
                                                    const QString& newPhone,
                                                    const QString& newWebsite) const {
    CompanyProfileExtras copy = *this;
    copy.bankName = newBankName;
    copy.email = newEmail;
    copy.footerExtraLine = newFooterExtraLine;
    copy.phone = newPhone;
    copy.website = newWebsite;
    return copy;
}

}  // namespace kassolto
