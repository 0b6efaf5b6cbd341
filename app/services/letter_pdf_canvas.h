#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "models/company_settings.h"
#include "models/contact_record.h"
#include "services/invoice_design_config.h"

namespace kassolto {

// A decoded logo: width × height pixels, rows top to bottom, three bytes (R, G, B) each.
struct LetterLogo {
    int width = 0;
    int height = 0;
    QByteArray rgbBytes;
};

// How drawTextLeft writes a text.
struct LetterTextStyle {
    bool bold = false;
    QString rgbFill = QStringLiteral("0.12 0.14 0.18");
    double size = 10;
};

struct LetterLineStyle {
    QString rgbStroke = QStringLiteral("0.78 0.80 0.84");
    double width = 0.6;
};

struct LetterInfoEntry {
    QString label;
    QString value;
    bool bold = false;
};

// One A4 letter page written operator by operator in the two standard fonts, with the shared
// letter frame (header, recipient, information box, bank line, footer) and the file assembly.
// Nothing outlives the object; the logo is handed in already decoded.
class LetterPdfCanvas {
  public:
    LetterPdfCanvas(const InvoiceDesignConfig& design, const CompanySettings& settings,
                    std::optional<LetterLogo> logo);

    // --- drawing operations: one content line each ---
    // (`emit` is a Qt keyword macro, hence the name.)
    void emitLine(const QByteArray& line);
    void fillRect(double x, double y, double w, double h, const QString& rgbFill,
                  const std::optional<QString>& borderStroke = std::nullopt);
    void drawLine(double x1, double y1, double x2, double y2, const LetterLineStyle& style = {});
    void drawTextLeft(double x, double y, const QString& text, const LetterTextStyle& style = {});
    // drawTextLeft at right minus the text's estimated width in the same size and weight.
    void drawTextRight(double right, double y, const QString& text,
                       const LetterTextStyle& style = {});

    static QByteArray encodeWinAnsi(const QString& text);
    static double estimateTextWidth(const QString& text, double size, bool bold);
    static QStringList wrapText(const QString& text, double maxWidth, double size,
                                bool bold = false);

    // "1234,50 €": two decimals, decimal comma, no grouping.
    static QString money(double amount);
    static QString coordinate(double value);  // one decimal
    static QString width(double value);       // two decimals
    // dd.MM.yyyy from an ISO text (the screens' date rule, for the widget-free writers).
    static QString germanDate(const QString& iso);

    // --- the letter frame ---
    // Top band, logo, company name, sender details, sender line and rule, recipient lines.
    // Returns the next recipient line position (below the place line when one was drawn).
    double drawHeader(const ContactRecord& contact);
    void drawInfoBox(const std::vector<LetterInfoEntry>& entries);
    void drawBankLine(const QString& prefix, double y);
    void drawFooter();

    // The finished file.
    QByteArray finish() const;
    static QByteArray assemble(const QByteArray& content, const std::optional<LetterLogo>& logo);

    const QString& accent() const { return m_accent; }
    const QString& companyName() const { return m_companyName; }
    const CompanySettings& settings() const { return m_settings; }
    const InvoiceDesignConfig& design() const { return m_design; }
    const QByteArray& content() const { return m_content; }

  private:
    static void appendWinAnsi(QByteArray& out, const QString& text);

    InvoiceDesignConfig m_design;
    CompanySettings m_settings;
    std::optional<LetterLogo> m_logo;
    QString m_accent;
    QString m_companyName;
    QByteArray m_content;
};

}  // namespace kassolto
