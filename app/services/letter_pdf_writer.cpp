/*
 * Lays out two kinds of German business letter on a single A4 page, an invoice-like document and a
 * payment reminder, by drawing on a LetterPdfCanvas created for the call. Both work downwards:
 * header and info box first, then blocks placed by a y that falls as they are drawn, since y
 * counts upwards on the page. A block starts where the one before it left y, so changing one
 * height moves what follows. Optional text near the bottom is dropped once y has fallen too far.
 * drawFooter and finish come last and yield the bytes.
 */
#include "services/letter_pdf_writer.h"

#include <algorithm>
#include <cmath>

#include "models/money.h"

namespace kassolto {

namespace {

// Red, green and blue parts from 0 to 1, written as text with a decimal point, as the canvas
// styles take them.
const QString kWhite = QStringLiteral("1.00 1.00 1.00");
const QString kText = QStringLiteral("0.12 0.14 0.18");
const QString kMuted = QStringLiteral("0.35 0.38 0.44");
const QString kRed = QStringLiteral("0.72 0.11 0.11");

// A whole quantity prints without decimals, 3.0 as "3"; any other goes through commaAmount.
// isfinite is tested first so that NaN and infinity never reach the cast, and the 1e15 limit keeps
// the value well inside the range of qint64.
QString quantityText(double quantity) {
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::fabs(quantity) < 1e15) {
        return QString::number(static_cast<qint64>(quantity));
    }
    return money::commaAmount(quantity);
}

// Running sums for one tax rate. rate has already been through roundCents and is the key by which
// items are grouped.
struct RateTotal {
    double rate;
    double net;
    double tax;
};

// Net and tax per rate over all items, rates ascending; § 14 (4) UStG asks for both per rate.
std::vector<RateTotal> rateTotals(const std::vector<InvoiceItemRecord>& items) {
    std::vector<RateTotal> totals;
    for (const InvoiceItemRecord& item : items) {
        // Both sides of the == below come from roundCents, so equal rates give equal keys, and
        // rates that differ only in what the rounding removes share one group.
        const double rate = money::roundCents(item.taxRate);
        auto it = std::find_if(totals.begin(), totals.end(),
                               [rate](const RateTotal& t) { return t.rate == rate; });
        if (it == totals.end()) {
            totals.push_back({rate, 0.0, 0.0});
            // push_back may move the elements and end the life of old iterators, so the position
            // is taken anew.
            it = totals.end() - 1;
        }
        // Rounding after each addition keeps small binary remainders from building up over many
        // items.
        it->net = money::roundCents(it->net + item.lineNet);
        it->tax = money::roundCents(it->tax + item.lineTax);
    }
    std::sort(totals.begin(), totals.end(),
              [](const RateTotal& a, const RateTotal& b) { return a.rate < b.rate; });
    return totals;
}

// "7", "19", "10,7": a whole rate without decimals, any other with as many as it needs.
QString rateText(double rate) {
    if (rate == std::floor(rate)) return QString::number(rate, 'f', 0);
    // Whole rates have returned above, so cutting zeros shortens "10,70" to "10,7" but cannot
    // shorten 10 to 1.
    QString text = money::commaAmount(rate);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

}  // namespace

// A docType other than QUOTE and INCOMING_INVOICE is laid out as an ordinary invoice. The net, tax
// and gross sums are printed as stored in document and are not recomputed; only the split per tax
// rate is summed from items.
QByteArray LetterPdfWriter::buildProfessionalA4PdfBytes(
    const ContactRecord& contact, const InvoiceDesignConfig& design, const InvoiceRecord& document,
    const std::vector<InvoiceItemRecord>& items, const std::optional<QString>& paymentDate,
    const CompanySettings& settings, const std::optional<LetterLogo>& logo) {
    using C = LetterPdfCanvas;
    LetterPdfCanvas c(design, settings, logo);
    const bool quote = document.docType == QLatin1String("QUOTE");
    const bool incoming = document.docType == QLatin1String("INCOMING_INVOICE");
    // Taken from the company settings, not from the document. It sets the tax column to 0 %,
    // suppresses the split per rate and brings in the § 19 wording.
    const bool smallBusiness = settings.taxMode == QLatin1String("KLEINUNTERNEHMER_19");

    const double recipientY = c.drawHeader(contact);
    // drawHeader returns the height at which the recipient block leaves off, so the VAT number
    // follows an address of varying length.
    if (!contact.vatId.isEmpty()) {
        c.drawTextLeft(55, recipientY - 2, QStringLiteral("USt-IdNr.: ") + contact.vatId,
                       {.rgbFill = kMuted, .size = 8.5});
    }

    std::vector<LetterInfoEntry> entries;
    entries.push_back({QStringLiteral("Beleg-Nr.:"), document.invoiceNumber, true});
    entries.push_back({QStringLiteral("Kunden-Nr.:"), contact.contactNumber, false});
    entries.push_back({QStringLiteral("Erstelldatum:"), C::germanDate(document.issueDate), false});
    if (design.showServiceDate && !quote) {
        entries.push_back({QStringLiteral("Leistungsdatum:"), C::germanDate(document.issueDate), false});
    }
    entries.push_back({quote ? QStringLiteral("Gültig bis:") : QStringLiteral("Fällig am:"),
                       C::germanDate(document.dueDate), false});
    if (!document.leitwegId.isEmpty()) {
        entries.push_back({QStringLiteral("Leitweg-ID:"), document.leitwegId, false});
    }
    // A quote has nothing to pay and gets no status row. paymentDate matters only for status PAID,
    // and without it the plain word is printed.
    if (design.showPaymentStatusBox && !quote) {
        QString status;
        if (document.status == QLatin1String("PAID")) {
            status = paymentDate ? QStringLiteral("Bezahlt (") + C::germanDate(*paymentDate) +
                                       QLatin1Char(')')
                                 : QStringLiteral("Bezahlt");
        } else {
            status = document.paidAmount > 0 ? QStringLiteral("Teilbezahlt") : QStringLiteral("Offen");
        }
        // The flag is set for "Bezahlt" with or without a date, but not for "Teilbezahlt", which
        // does not start with that word.
        entries.push_back({QStringLiteral("Zahlungsstatus:"), status,
                           status.startsWith(QLatin1String("Bezahlt"))});
    }
    c.drawInfoBox(entries);
    // Height taken up by the info box, 14 points per entry plus 14. It must grow with the entries,
    // because the title is placed below the box: four entries give 70 and a title at 672 - 70 - 22
    // = 580, and each further entry lowers it by 14.
    const double e = 14.0 * static_cast<double>(entries.size()) + 14.0;

    double y = std::min(672.0 - e - 22.0, 585.0);
    const QString titlePrefix = quote      ? QStringLiteral("Angebot ")
                                : incoming ? QStringLiteral("Eingangsrechnung ")
                                           : QStringLiteral("Rechnung ");
    c.drawTextLeft(55, y, titlePrefix + document.invoiceNumber,
                   {.bold = true, .rgbFill = c.accent(), .size = 16});
    y -= 20;

    // Text of nothing but spaces counts as empty, so it leaves no gap above the table.
    if (!design.introText.trimmed().isEmpty()) {
        for (const QString& line : C::wrapText(design.introText, 485, 9.5)) {
            c.drawTextLeft(55, y, line, {.size = 9.5});
            y -= 13;
        }
        y -= 8;
    }

    // Without the tax column the unit price moves from 465 to 460 and the description may be 240
    // instead of 205 points wide. The header cells here and the cells in the row loop repeat the
    // same x positions and must be changed together.
    const bool taxColumn = design.showTaxColumn;
    c.fillRect(55, y - 16, 485, 22, c.accent());
    const LetterTextStyle head{.bold = true, .rgbFill = kWhite, .size = 9};
    c.drawTextLeft(61, y - 10, QStringLiteral("Pos."), head);
    c.drawTextLeft(90, y - 10, QStringLiteral("Leistungsbeschreibung"), head);
    c.drawTextRight(355, y - 10, QStringLiteral("Menge"), head);
    if (taxColumn) {
        c.drawTextRight(395, y - 10, QStringLiteral("USt"), head);
        c.drawTextRight(465, y - 10, QStringLiteral("Einzelpreis"), head);
    } else {
        c.drawTextRight(460, y - 10, QStringLiteral("Einzelpreis"), head);
    }
    c.drawTextRight(534, y - 10, QStringLiteral("Gesamt Netto"), head);

    // Works on a copy so that a document without items can still show one row. items itself stays
    // empty, which keeps the placeholder out of the split per rate further down.
    std::vector<InvoiceItemRecord> rows = items;
    if (rows.empty()) {
        InvoiceItemRecord placeholder;
        placeholder.positionNo = 1;
        placeholder.description = QStringLiteral("Leistung gemäß Vereinbarung");
        placeholder.quantity = 1;
        placeholder.unit = QStringLiteral("Stk.");
        // Both prices repeat the net total, so the single row agrees with the totals box.
        placeholder.unitPriceNet = document.netAmount;
        placeholder.lineNet = document.netAmount;
        placeholder.taxRate = 0;
        rows.push_back(placeholder);
    }
    // Puts the first row's upper edge, y + 11, at 15 points below the old y, right by the lower
    // edge of the header band at 16 below.
    y -= 26;
    int rowNumber = 0;
    const double descriptionWidth = taxColumn ? 205 : 240;
    for (const InvoiceItemRecord& item : rows) {
        const QStringList lines = C::wrapText(item.description, descriptionWidth, 9.5);
        // One line needs 12.5 + 8 = 20.5 and is raised to the minimum of 22; two lines need 33.
        const double h = std::max(12.5 * static_cast<double>(lines.size()) + 8.0, 22.0);
        const double b = y - h;
        // Heights below 200 are kept for the totals box and the texts after it. The box still
        // shows the sums of the whole document, including rows that were not drawn.
        if (b < 200) break;  // one page: the rest of the items is left out
        ++rowNumber;
        // Counts drawn rows from 1, not positionNo, so the second, fourth and so on are shaded.
        // The band reaches from b + 11 to y + 11 and therefore meets its neighbours without a gap.
        // It has to be painted before the texts, which it would otherwise cover.
        if (design.showZebraRows && rowNumber % 2 == 0) {
            c.fillRect(55, b + 11, 485, h, QStringLiteral("0.97 0.98 0.99"));
        }
        // Moves only this row's texts; it does not add up over the rows, because y is set to b at
        // the end.
        y -= 3;
        c.drawTextLeft(61, y, QString::number(item.positionNo) + QLatin1Char('.'), {.size = 9.2});
        // The description runs down on its own variable, so the cells to its right stay level with
        // its first line.
        double lineY = y;
        for (const QString& line : lines) {
            c.drawTextLeft(90, lineY, line, {.size = 9.3});
            lineY -= 12.5;
        }
        c.drawTextRight(355, y, quantityText(item.quantity) + QLatin1Char(' ') + item.unit,
                        {.rgbFill = kText, .size = 9.2});
        if (taxColumn) {
            const QString rate = smallBusiness ? QStringLiteral("0 %")
                                               : QString::number(item.taxRate, 'f', 0) +
                                                     QStringLiteral(" %");
            c.drawTextRight(395, y, rate, {.rgbFill = kMuted, .size = 8.8});
        }
        c.drawTextRight(taxColumn ? 465 : 460, y, C::money(item.unitPriceNet),
                        {.rgbFill = kText, .size = 9.2});
        c.drawTextRight(534, y, C::money(item.lineNet), {.bold = true, .rgbFill = kText, .size = 9.3});
        c.drawLine(55, b + 11, 540, b + 11, {.rgbStroke = QStringLiteral("0.85 0.87 0.90"), .width = 0.35});
        y = b;
    }

    // With more than one rate the single tax line becomes a net and a tax line per rate, and the
    // box grows downwards by 16 points for each line added.
    const std::vector<RateTotal> perRate =
        smallBusiness ? std::vector<RateTotal>{} : rateTotals(items);
    const bool mixedRates = perRate.size() > 1;
    // Two rates print four lines where one stood, so three are added: 16 * 3 = 48 points.
    const double extra = mixedRates ? 16.0 * static_cast<double>(2 * perRate.size() - 1) : 0.0;
    const double t = y - 8;
    // The lower edge drops by extra while the height grows by the same amount, so the upper edge
    // stays at t + 12.
    c.fillRect(315, t - 52 - extra, 225, 64 + extra, QStringLiteral("0.96 0.97 0.99"),
               QStringLiteral("0.82 0.85 0.90"));
    c.drawTextLeft(327, t - 4, QStringLiteral("Summe Netto:"), {.size = 9.5});
    c.drawTextRight(528, t - 4, C::money(document.netAmount), {.size = 9.5});
    if (mixedRates) {
        // Each rate takes two lines of 16 points, net and then tax. The last tax line lands at t -
        // 20 - extra, 10 points above the upper edge of the gross band.
        double lineY = t - 20;
        for (const RateTotal& r : perRate) {
            const QString rate = rateText(r.rate) + QStringLiteral(" %");
            c.drawTextLeft(327, lineY, QStringLiteral("Netto ") + rate, {.size = 9.5});
            c.drawTextRight(528, lineY, C::money(r.net), {.size = 9.5});
            c.drawTextLeft(327, lineY - 16, QStringLiteral("USt ") + rate, {.size = 9.5});
            c.drawTextRight(528, lineY - 16, C::money(r.tax), {.size = 9.5});
            lineY -= 32;
        }
    } else if (smallBusiness || document.taxAmount == 0) {
        c.drawTextLeft(327, t - 20, QStringLiteral("Umsatzsteuer (§ 19 UStG):"), {.size = 9.5});
        c.drawTextRight(528, t - 20, QStringLiteral("0,00 €"), {.size = 9.5});
    } else {
        c.drawTextLeft(327, t - 20, QStringLiteral("Umsatzsteuer:"), {.size = 9.5});
        c.drawTextRight(528, t - 20, C::money(document.taxAmount), {.size = 9.5});
    }
    // The same height as the lower edge of the box, so the band fills its lowest 22 points.
    const double band = t - 52 - extra;
    c.fillRect(315, band, 225, 22, c.accent());
    c.drawTextLeft(327, band + 6, QStringLiteral("Rechnungsbetrag Brutto:"),
                   {.bold = true, .rgbFill = kWhite, .size = 10.2});
    c.drawTextRight(528, band + 6, C::money(document.grossAmount),
                    {.bold = true, .rgbFill = kWhite, .size = 10.5});
    y = t - 78 - extra;

    if (!document.paymentTerms.isEmpty()) {
        for (const QString& line : C::wrapText(document.paymentTerms, 485, 9.2)) {
            c.drawTextLeft(55, y, line, {.size = 9.2});
            y -= 12.5;
        }
        y -= 4;
    }
    // Payment terms that already mention "19 UStG" stand in for this sentence, which avoids
    // printing the notice twice.
    if (smallBusiness && !document.paymentTerms.contains(QLatin1String("19 UStG"))) {
        c.drawTextLeft(55, y, QStringLiteral("Gemäß § 19 UStG wird keine Umsatzsteuer berechnet."),
                       {.bold = true, .size = 9.2});
        y -= 14;
    }
    if (!settings.iban.isEmpty() && !quote) {
        c.drawBankLine(QStringLiteral("Zahlungsempfänger: "), y);
        y -= 18;
    }
    // The closing text starts only above 115 and stops below 98, to stay clear of the footer.
    if (!design.closingText.trimmed().isEmpty() && y > 115) {
        for (const QString& line : C::wrapText(design.closingText, 485, 9.2)) {
            if (y < 98) break;
            c.drawTextLeft(55, y, line, {.size = 9.2});
            y -= 12.5;
        }
        // Long closing text can use up the room for the name: a line drawn at 100 leaves y at
        // 87.5, and the name is skipped.
        if (!settings.ownerName.isEmpty() && y >= 95) {
            c.drawTextLeft(55, y - 2, settings.ownerName, {.bold = true, .size = 9.2});
        }
    }
    c.drawFooter();
    return c.finish();
}

// The caller supplies overdueDays, interest and fee ready computed; here they are only printed and
// added up.
QByteArray LetterPdfWriter::buildDunningA4PdfBytes(
    const QString& bodyText, const ContactRecord& contact, int overdueDays,
    const InvoiceDesignConfig& design, int level, double interest, double fee,
    const InvoiceRecord& invoice, const QString& newDeadline, const CompanySettings& settings,
    const std::optional<LetterLogo>& logo, const QString& today) {
    using C = LetterPdfCanvas;
    LetterPdfCanvas c(design, settings, logo);
    c.drawHeader(contact);
    const QString days = QString::number(overdueDays);
    // The number of entries is fixed at seven, which is why the title and salutation below can
    // stand at fixed heights.
    c.drawInfoBox({
        {QStringLiteral("Datum:"), C::germanDate(today), false},
        {QStringLiteral("Kunden-Nr.:"), contact.contactNumber, false},
        {QStringLiteral("Zu Rechnung:"), invoice.invoiceNumber, true},
        {QStringLiteral("Rechnungsdatum:"), C::germanDate(invoice.issueDate), false},
        {QStringLiteral("Urspr. Fälligkeit:"), C::germanDate(invoice.dueDate), false},
        {QStringLiteral("Verzug:"), days + QStringLiteral(" Tage"), false},
        {QStringLiteral("Neue Zahlungsfrist:"), C::germanDate(newDeadline), true},
    });

    QString title;
    QString titleColour = kRed;
    // Level 0 is the friendly reminder in the accent colour. Any value other than 0 and 1 gets the
    // wording of the last demand.
    if (level == 0) {
        title = QStringLiteral("Zahlungserinnerung zu Rechnung ");
        titleColour = c.accent();
    } else if (level == 1) {
        title = QStringLiteral("1. Mahnung zu Rechnung ");
    } else {
        title = QStringLiteral("2. Mahnung (Letzte Zahlungsaufforderung) zu ");
    }
    c.drawTextLeft(55, 536, title + invoice.invoiceNumber,
                   {.bold = true, .rgbFill = titleColour, .size = 14.5});
    c.drawTextLeft(55, 514, QStringLiteral("Sehr geehrte Damen und Herren,"), {.size = 9.8});

    double y = 496;
    for (const QString& line : C::wrapText(bodyText, 485, 9.5)) {
        // A blank line separates paragraphs and takes 8 points instead of the 13 of a text line.
        if (line.isEmpty()) {
            y -= 8;
            continue;
        }
        c.drawTextLeft(55, y, line, {.size = 9.5});
        y -= 13;
    }

    c.fillRect(55, y - 28, 485, 22, c.accent());
    c.drawTextLeft(63, y - 22, QStringLiteral("Forderungsaufstellung"),
                   {.bold = true, .rgbFill = kWhite, .size = 9.2});
    c.drawTextRight(532, y - 22, QStringLiteral("Betrag"), {.bold = true, .rgbFill = kWhite, .size = 9.2});

    // One row of the claims table; emphasised marks the total, which gets a band and larger type.
    struct Claim {
        QString label;
        double amount;
        bool emphasised;
    };
    const double open = invoice.openAmount();
    std::vector<Claim> claims;
    claims.push_back({QStringLiteral("Offener Rechnungsbetrag (") + invoice.invoiceNumber +
                          QStringLiteral(" vom ") + C::germanDate(invoice.issueDate) + QLatin1Char(')'),
                      open, false});
    // Fee and interest appear only when above zero, so the table has two to four rows, with the
    // total always last.
    if (fee > 0) claims.push_back({QStringLiteral("Mahngebühr / Auslagenersatz"), fee, false});
    if (interest > 0) {
        claims.push_back({QStringLiteral("Verzugszinsen (§ 288 BGB für ") + days +
                              QStringLiteral(" Verzugstage)"),
                          interest, false});
    }
    claims.push_back({QStringLiteral("Zu zahlender Gesamtbetrag"),
                      money::roundCents(open + fee + interest), true});
    // r is the reference height of a row, with the text 9 points below it. It is lowered before
    // each row but the first, so after the loop it still belongs to the total.
    double r = y - 36;
    for (size_t i = 0; i < claims.size(); ++i) {
        if (i > 0) r -= 21;
        const Claim& claim = claims[i];
        if (claim.emphasised) {
            c.fillRect(55, r - 15, 485, 21, QStringLiteral("0.95 0.96 0.98"), QStringLiteral("0.80 0.84 0.90"));
            c.drawTextLeft(63, r - 9, claim.label, {.bold = true, .size = 10});
            c.drawTextRight(532, r - 9, C::money(claim.amount), {.bold = true, .rgbFill = kRed, .size = 10.2});
        } else {
            c.drawTextLeft(63, r - 9, claim.label, {.size = 9.3});
            c.drawTextRight(532, r - 9, C::money(claim.amount), {.rgbFill = kText, .size = 9.3});
        }
    }

    // With three rows r ends at y - 36 - 42, so the next block starts 113 points below the old y.
    y = r - 35;
    if (!settings.iban.isEmpty()) {
        c.drawBankLine(QStringLiteral("Bitte überweisen Sie auf: "), y);
        c.drawTextLeft(55, y - 14, QStringLiteral("Verwendungszweck: ") + invoice.invoiceNumber,
                       {.bold = true, .size = 9});
        y -= 34;
    }
    // Greeting and signature are left out together when too little room remains above the footer.
    if (y > 110) {
        c.drawTextLeft(55, y, QStringLiteral("Mit freundlichen Grüßen"), {.size = 9.5});
        c.drawTextLeft(55, y - 15,
                       settings.ownerName.isEmpty() ? c.companyName() : settings.ownerName,
                       {.bold = true, .size = 9.5});
    }
    c.drawFooter();
    return c.finish();
}

}  // namespace kassolto
