#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace kassolto {

// An RGB triple as it is written into a content stream ("0.08 0.50 0.24").
struct ReportPdfColour {
    const char* rgb;
};

// The reporting service's own writer of A4 report PDFs: letterhead on every page, tables,
// a summary box, footer with page numbers. Uncompressed streams, Helvetica and
// Helvetica-Bold in WinAnsi (not embedded), every string hexadecimal, so the file is ASCII.
// It formats no amounts: every text arrives ready to print.
class NativeReportPdfBuilder {
  public:
    static constexpr ReportPdfColour kDarkBlue{"0.12 0.23 0.54"};
    static constexpr ReportPdfColour kIncomeGreen{"0.08 0.50 0.24"};
    static constexpr ReportPdfColour kExpenseRed{"0.73 0.11 0.11"};

    // Starts the first page at once, so a builder always has one page.
    NativeReportPdfBuilder(QString companyName, QString addressLine, QString taxInfoLine,
                           QString title, QString periodLine, QString footerText);

    void drawSummaryBox(const QString& incomeText, const QString& expenseText,
                        const QString& profitText, bool profitIsNotNegative);
    void drawSectionTitle(const QString& title);
    void drawAccountTableHeader(const QString& taxColumnLabel);
    void drawAccountDetailRow(const QString& accountNumber, const QString& accountName,
                              const QString& euerLineText, const QString& net, const QString& tax,
                              const QString& gross);
    void drawSubtotalRow(const QString& label, const QString& amountText, ReportPdfColour colour);
    void drawEmptyNotice(const QString& text);
    void drawAssetTableHeader(int year);
    void drawAssetRow(const QString& assetNumber, const QString& nameAndCategory,
                      const QString& purchaseDate, const QString& cost, const QString& depreciation,
                      const QString& bookValue);
    void drawAssetTotalRow(const QString& costTotal, const QString& depreciationTotal,
                           const QString& bookValueTotal);
    void drawUstvaRow(const QString& kennzahlLabel, const QString& description,
                      const QString& baseText, const QString& taxText, bool highlight);

    // The whole file. Call once, after all drawing: it appends the footers.
    QByteArray buildPdfBytes();

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    double y() const { return m_y; }

    // Upper-case hex of the WinAnsi bytes: 32-255 as they are, "–" 96, "—" 97, "…" 85,
    // "€" 80, anything else (controls included) "?" (3F). One byte per code point.
    static QByteArray encodeWinAnsiHex(const QString& text);
    // Lines of at most floor(width / (size * 0.5)) characters (0.55 for bold), 8..200.
    static QStringList wrapText(const QString& text, double width, double size, bool bold = false);
    // The shortest decimal that reads back to the value, always with a fraction: 12.0, 7.3.
    static QByteArray shortNumber(double value);

  private:
    QByteArray& cur() { return m_pages.back(); }
    void ensureSpace(double height);
    void startNewPage();
    void text(QByteArray& buffer, bool bold, ReportPdfColour colour, const QString& text, double x,
              double y, double size);
    void textRight(QByteArray& buffer, bool bold, ReportPdfColour colour, const QString& text,
                   double rightX, double y, double size);
    void fillRect(ReportPdfColour colour, double x, double y, double width, double height);
    void separator(double y);

    QString m_companyName;
    QString m_addressLine;
    QString m_taxInfoLine;
    QString m_title;
    QString m_periodLine;
    QString m_footerText;
    std::vector<QByteArray> m_pages;
    double m_y = 735.0;
    QByteArray m_assembled;
};

}  // namespace kassolto
