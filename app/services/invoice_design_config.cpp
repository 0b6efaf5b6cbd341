/*
 * Reads the letterhead design from a JSON file beside the data folder and writes it back. Loading
 * runs from the file path through strict UTF-8 decoding and JSON parsing to fromJson, and falls
 * back to the default design as a whole when a step fails. fromJson itself is strict and throws,
 * so callers who need the error use it directly. toJson and fromJson must agree on every key, or a
 * setting is lost between saving and loading.
 */
#include "services/invoice_design_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "models/errors.h"

namespace kassolto {

namespace {

using Json = nlohmann::ordered_json;

// An absent key and an explicit null both give the fallback. A number or other kind throws, and
// inside load() that one bad value discards the whole stored design.
QString textOr(const Json& object, const char* key, const QString& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_string()) {
        throw FormatError(QStringLiteral("Design-Datei: „%1“ ist kein Text.").arg(QLatin1String(key)));
    }
    return QString::fromStdString(it->get<std::string>());
}

// Accepts JSON true and false but not 0, 1 or "true", which throw.
bool flagOr(const Json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) {
        throw FormatError(QStringLiteral("Design-Datei: „%1“ ist kein Schalter.").arg(QLatin1String(key)));
    }
    return it->get<bool>();
}

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

const InvoiceDesignConfig& InvoiceDesignConfig::defaults() {
    static const InvoiceDesignConfig design;
    return design;
}

quint32 InvoiceDesignConfig::accentColor() const {
    QString digits = accentHex;
    digits.remove(QLatin1Char('#'));
    if (digits.size() == 6) {
        bool ok = true;
        // Each character is checked by hand because toUInt with base 16 also takes a "0x" prefix,
        // so "0x12AB" would pass as six digits.
        for (QChar c : digits) {
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                  (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
                ok = false;
            }
        }
        if (ok) return 0xFF000000u | digits.toUInt(nullptr, 16);
    }
    return 0xFF1E3A8Au;
}

std::array<double, 3> InvoiceDesignConfig::accentRgb() const {
    const quint32 argb = accentColor();
    // Shifts out one channel at a time: 0xFF1E3A8A gives 30, 58 and 138, or about 0.118, 0.227 and
    // 0.541.
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0};
}

QString InvoiceDesignConfig::configFile(const QString& dataFolder) {
    QDir folder(dataFolder);
    folder.cdUp();
    return folder.filePath(QString::fromLatin1(kFileName));
}

InvoiceDesignConfig InvoiceDesignConfig::load(const QString& dataFolder) {
    try {
        const QString path = configFile(dataFolder);
        if (!QFileInfo::exists(path)) return defaults();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return defaults();
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        // Assigning to a QString is what runs the decoder; with auto the decoding would be put off
        // and hasError() below would have nothing to report.
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) return defaults();
        const Json json = Json::parse(text.toStdString());
        if (!json.is_object()) return defaults();
        return fromJson(json);
    } catch (const std::exception&) {
        return defaults();
    }
}

void InvoiceDesignConfig::save(const QString& dataFolder) const {
    const QString path = configFile(dataFolder);
    const std::string content = toJson().dump();
    QSaveFile file(path);
    // The order matters: commit() is what replaces the old file, so a failed open or short write
    // stops before it and the previous design stays in place.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(content.data(), static_cast<qint64>(content.size())) !=
            static_cast<qint64>(content.size()) ||
        !file.commit()) {
        throw FileSystemError(QStringLiteral("Design-Datei konnte nicht geschrieben werden."), path);
    }
}

// Unknown keys are ignored and so vanish at the next save. The colour text is not checked here,
// since accentColor() has its own fallback.
InvoiceDesignConfig InvoiceDesignConfig::fromJson(const Json& object) {
    if (!object.is_object()) throw FormatError(QStringLiteral("Design-Datei ist kein JSON-Objekt."));
    const InvoiceDesignConfig& d = defaults();
    InvoiceDesignConfig c;
    c.accentHex = textOr(object, "accentHex", d.accentHex);
    c.logoPath = textOr(object, "logoPath", d.logoPath);
    c.logoOnLeft = flagOr(object, "logoOnLeft", d.logoOnLeft);
    c.phone = textOr(object, "phone", d.phone);
    c.email = textOr(object, "email", d.email);
    c.website = textOr(object, "website", d.website);
    c.bankName = textOr(object, "bankName", d.bankName);
    c.introText = textOr(object, "introText", d.introText);
    c.closingText = textOr(object, "closingText", d.closingText);
    c.showServiceDate = flagOr(object, "showServiceDate", d.showServiceDate);
    c.showTaxColumn = flagOr(object, "showTaxColumn", d.showTaxColumn);
    c.showPaymentStatusBox = flagOr(object, "showPaymentStatusBox", d.showPaymentStatusBox);
    c.showZebraRows = flagOr(object, "showZebraRows", d.showZebraRows);
    return c;
}

Json InvoiceDesignConfig::toJson() const {
    // An ordered_json keeps insertion order, so the keys stand in the file in the order assigned
    // here.
    Json j = Json::object();
    j["accentHex"] = utf8(accentHex);
    j["logoPath"] = utf8(logoPath);
    j["logoOnLeft"] = logoOnLeft;
    j["phone"] = utf8(phone);
    j["email"] = utf8(email);
    j["website"] = utf8(website);
    j["bankName"] = utf8(bankName);
    j["introText"] = utf8(introText);
    j["closingText"] = utf8(closingText);
    j["showServiceDate"] = showServiceDate;
    j["showTaxColumn"] = showTaxColumn;
    j["showPaymentStatusBox"] = showPaymentStatusBox;
    j["showZebraRows"] = showZebraRows;
    return j;
}

}  // namespace kassolto
