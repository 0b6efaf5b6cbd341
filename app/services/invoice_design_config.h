#pragma once

#include <QString>
#include <array>
#include <nlohmann/json.hpp>

namespace kassolto {

// The letterhead design of the invoice, quote and dunning letters, kept in
// "invoice_design_config.json" in the per-user application-support folder (the parent of the
// product data folder).
struct InvoiceDesignConfig {
    static constexpr const char* kFileName = "invoice_design_config.json";

    QString accentHex = QStringLiteral("#1E3A8A");
    QString logoPath;
    bool logoOnLeft = false;
    QString phone;
    QString email;
    QString website;
    QString bankName;
    QString introText = QStringLiteral(
        "Vielen Dank für Ihren Auftrag und das entgegengebrachte Vertrauen. Vereinbarungsgemäß "
        "berechnen wir Ihnen folgende Leistungen:");
    QString closingText = QStringLiteral(
        "Für Rückfragen stehen wir Ihnen jederzeit gerne zur Verfügung.\nMit freundlichen Grüßen");
    bool showServiceDate = true;
    bool showTaxColumn = true;
    bool showPaymentStatusBox = true;
    bool showZebraRows = true;

    static const InvoiceDesignConfig& defaults();

    // ARGB: 0xFF and the six digits of accentHex (every "#" removed), else 0xFF1E3A8A.
    quint32 accentColor() const;
    // Red, green and blue of accentColor() as fractions 0..1.
    std::array<double, 3> accentRgb() const;

    // Never fails: a missing or unreadable file, bad JSON or a value of the wrong kind give the
    // default design. dataFolder is the product data folder, the database's own.
    static InvoiceDesignConfig load(const QString& dataFolder);
    // Replaces the file as a whole (QSaveFile); throws FileSystemError.
    void save(const QString& dataFolder) const;
    static QString configFile(const QString& dataFolder);

    // Throws FormatError on a value of the wrong kind; absent keys and null take the defaults.
    static InvoiceDesignConfig fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const InvoiceDesignConfig&) const = default;
};

}  // namespace kassolto
