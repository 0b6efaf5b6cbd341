#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace kassolto {

// Company profile data without a column in company_settings, plus nine letter-design values,
// kept in "company_profile_extras.json" beside the database. The settings screen changes only
// the five profile texts; the design values pass through unchanged.
class CompanyProfileExtras {
  public:
    static constexpr const char* kFileName = "company_profile_extras.json";

    QString phone;
    QString email;
    QString website;
    QString bankName;
    QString footerExtraLine;
    QString accentHex = QStringLiteral("#1E3A8A");
    QString logoPath;  // stored, never opened here
    bool logoOnLeft = false;
    QString introText = QStringLiteral(
        "Vielen Dank für Ihren Auftrag und das entgegengebrachte Vertrauen. Vereinbarungsgemäß "
        "berechnen wir Ihnen folgende Leistungen:");
    QString closingText = QStringLiteral(
        "Für Rückfragen stehen wir Ihnen jederzeit gerne zur Verfügung.\nMit freundlichen Grüßen");
    bool showServiceDate = true;
    bool showTaxColumn = true;
    bool showPaymentStatusBox = true;
    bool showZebraRows = true;

    static const CompanyProfileExtras& defaults();

    // dataFolder is the product data folder, the database's own. Never fails: a missing,
    // unreadable or malformed file gives the defaults in every field.
    static CompanyProfileExtras load(const QString& dataFolder);
    // Replaces the file as a whole, flushed to disk; throws FileSystemError.
    void save(const QString& dataFolder) const;

    // Text keys take a text or null, flag keys a boolean or null; absent or null gives the
    // default. Any other value throws FormatError. Other keys are ignored.
    static CompanyProfileExtras fromJson(const nlohmann::ordered_json& object);
    // The fourteen keys in file order.
    nlohmann::ordered_json toJson() const;
    // The compact UTF-8 file content.
    QByteArray toFileContent() const;

    CompanyProfileExtras copyWith(const QString& bankName, const QString& email,
                                  const QString& footerExtraLine, const QString& phone,
                                  const QString& website) const;

    bool operator==(const CompanyProfileExtras&) const = default;

  private:
    static QString file(const QString& dataFolder);
};

}  // namespace kassolto
