/*
 * Lays out the computed ELSTER fields as titled boxes, with one row per field and a button to copy
 * its value. The constructor builds the fixed header once, while showResults() builds the whole
 * list anew on each call and swaps it in. Clicks only leave as signals, copyRequested() with the
 * field and xmlRequested(); the work is up to the receiver. The "Kopiert" mark returns through
 * lastCopiedFieldKey, so it appears with the next showResults().
 */
#include "screens/reports_elster_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/symbols.h"

namespace kassolto {

using reportsui::label;
namespace {

struct SheetSection {
    // Compared with the sectionKey of the fields and also used in object names. A field whose key
    // is not in the list below appears in no box.
    const char* key;
    QString title;
    Symbol symbol;
};

// The order here is the order on the sheet. The year goes into the titles of the four annual
// sections: 2025 gives "2. Anlage EÜR 2025 – Betriebseinnahmen".
std::vector<SheetSection> sections(int year) {
    const QString y = QString::number(year);
    return {
        {"USTVA", QStringLiteral("1. Umsatzsteuer-Voranmeldung (UStVA) – Amtliche Kennzahlen"),
         Symbol::BankBuilding},
        {"EUER_EINNAHMEN", QStringLiteral("2. Anlage EÜR ") + y + QStringLiteral(" – Betriebseinnahmen"),
         Symbol::PlusCircle},
        {"EUER_AUSGABEN", QStringLiteral("3. Anlage EÜR ") + y + QStringLiteral(" – Betriebsausgaben"),
         Symbol::MinusCircle},
        {"EUER_ERGEBNIS", QStringLiteral("4. Anlage EÜR ") + y + QStringLiteral(" – Gewinnermittlung"),
         Symbol::SummarySheet},
        {"AVEUR", QStringLiteral("5. Anlage AVEÜR ") + y + QStringLiteral(" – Anlagenverzeichnis"),
         Symbol::InventoryBox},
    };
}

}  // namespace

ReportsElsterSheet::ReportsElsterSheet(QWidget* parent) : ReportViewFrame(false, parent) {
    setObjectName(QStringLiteral("reportsElsterSheet"));
    auto* hint = label(QStringLiteral("Klicken Sie rechts auf „Kopieren“ und fügen Sie den amtlichen "
                                      "Kommawert mit Strg+V direkt in das Formular von Mein ELSTER "
                                      "ein."),
                       12.2, QFont::Normal, reportsui::kGrey, QStringLiteral("elsterHint"));
    hint->setWordWrap(true);
    headerColumn()->addWidget(hint);
    auto* xml = new QPushButton(QStringLiteral("ELSTER-XML speichern"));
    xml->setObjectName(QStringLiteral("elsterSheetXmlButton"));
    xml->setAutoDefault(false);
    xml->setIcon(symbolIcon(Symbol::CodeBrackets, Qt::white, 18));
    xml->setStyleSheet(themed(QStringLiteral(
        "QPushButton { background: @tertiary; border-color: @tertiary; color: @onPrimary; }"
        "QPushButton:hover { background: #115E59; border-color: #115E59; }")));
    connect(xml, &QPushButton::clicked, this, [this] { emit xmlRequested(); });
    headerControls()->addWidget(xml);
}

// The section is part of the key so that equal codes in different sections stay apart: "USTVA" and
// "81" give "USTVA_81". Two fields with the same section and code would both be marked as copied.
QString ReportsElsterSheet::copyKey(const ElsterFormField& field) {
    return field.sectionKey + QLatin1Char('_') + field.codeLabel;
}

void ReportsElsterSheet::showResults(const ReportsViewInput& input) {
    title()->setText(QStringLiteral("Interaktiver „Mein ELSTER“-Übertragungsbogen (") +
                     input.periodLabel + QLatin1Char(')'));
    title()->setWordWrap(true);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("elsterSheetList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("elsterSheetPage"));
    page->setStyleSheet(themed(QStringLiteral("#elsterSheetPage { background: @surface; }")));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);

    const bool smallBusiness = input.smallBusiness();
    const auto& fields = input.results->elsterFields;
    // Runs on across the sections and counts only rows that are built. This keeps the names
    // unique, which the #name style selectors rely on. When the USTVA section is skipped, the
    // first row after it is elsterField0.
    int rowIndex = 0;
    for (const SheetSection& section : sections(input.year)) {
        const QString key = QString::fromLatin1(section.key);
        // A small business gets no USTVA section. The numbers in the titles are fixed, so its
        // sheet starts with "2.".
        if (smallBusiness && key == QLatin1String("USTVA")) continue;
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto* icon = new QLabel;
        icon->setPixmap(symbolPixmap(section.symbol, AppTheme::color(reportsui::kNavy), 19));
        titleRow->addWidget(icon);
        titleRow->addWidget(label(section.title, 14.5, QFont::ExtraBold, reportsui::kNavy,
                                  QStringLiteral("elsterSection_") + key),
                            1);
        column->addLayout(titleRow);
        column->addSpacing(6);

        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("elsterBox_") + key);
        // The selector names this one box, so the border does not spread to the widgets inside it.
        box->setStyleSheet(
            themed(QStringLiteral("#elsterBox_%1 { border: 1px solid @outlineVariant; "
                                  "border-radius: 8px; background: @surface; }")
                       .arg(key)));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(1, 1, 1, 1);
        boxLayout->setSpacing(0);
        for (const ElsterFormField& field : fields) {
            // Goes through all fields for each section and keeps their order. A section without
            // fields still shows its title and an empty box.
            if (field.sectionKey != key) continue;
            const QString name = QStringLiteral("elsterField%1").arg(rowIndex++);
            auto* row = new QWidget;
            row->setObjectName(name);
            row->setAttribute(Qt::WA_StyledBackground);
            // arg() puts the colour name in before themed() resolves it, so a theme name such as
            // @surface can be passed as an argument.
            row->setStyleSheet(
                themed(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid "
                                      "@outlineVariant; }")
                           .arg(name, field.highlight ? QStringLiteral("@primaryContainer")
                                                      : QStringLiteral("@surface"))));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(12, 10, 12, 10);
            layout->setSpacing(12);
            auto* badge = label(field.codeLabel, 12.5, QFont::Bold,
                                field.highlight ? AppTheme::kOnPrimary : reportsui::kNearBlack,
                                QStringLiteral("elsterCode"));
            badge->setFixedWidth(125);
            badge->setAlignment(Qt::AlignCenter);
            badge->setWordWrap(true);
            // Adds to the style sheet the badge already has; setting the new part alone would
            // discard it.
            badge->setStyleSheet(
                themed(badge->styleSheet() +
                       QStringLiteral("background: %1; border-radius: 6px; padding: 4px;")
                           .arg(field.highlight ? QStringLiteral("@primary")
                                                : QStringLiteral("@outlineVariant"))));
            layout->addWidget(badge);
            auto* text = new QVBoxLayout;
            text->setSpacing(2);
            auto* fieldLabel = label(field.label, 13.5, field.highlight ? QFont::Bold : QFont::DemiBold,
                                     reportsui::kNearBlack, QStringLiteral("elsterLabel"));
            fieldLabel->setWordWrap(true);
            text->addWidget(fieldLabel);
            if (!field.hint.isEmpty()) {
                auto* hint = label(field.hint, 12, QFont::Normal, reportsui::kGrey,
                                   QStringLiteral("elsterFieldHint"));
                hint->setWordWrap(true);
                text->addWidget(hint);
            }
            layout->addLayout(text, 1);
            // The euro sign is added for display only. The field sent on by the copy button still
            // has its valueText without it.
            auto* value = label(field.valueText + QStringLiteral(" €"), 15, QFont::Bold,
                                field.highlight ? reportsui::kNavy : reportsui::kNearBlack,
                                QStringLiteral("elsterValue"));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            layout->addWidget(value);
            // With no key set, no row is marked.
            const bool copied = input.lastCopiedFieldKey && *input.lastCopiedFieldKey == copyKey(field);
            auto* copy = new QPushButton(copied ? QStringLiteral("Kopiert") : QStringLiteral("Kopieren"));
            copy->setObjectName(QStringLiteral("elsterCopyButton"));
            // All copy buttons share one object name; this property tells which field a button
            // belongs to.
            copy->setProperty("copyKey", copyKey(field));
            copy->setAutoDefault(false);
            copy->setCursor(Qt::PointingHandCursor);
            const QColor color = AppTheme::color(copied ? reportsui::kGreen : reportsui::kNavy);
            copy->setIcon(symbolIcon(copied ? Symbol::Check : Symbol::Copy, color, 16));
            copy->setStyleSheet(
                themed(QStringLiteral("QPushButton { background: @surface; color: %1; "
                                      "border: 1px solid %2; border-radius: 8px; "
                                      "padding: 5px 10px; font-weight: 600; }"
                                      "QPushButton:hover { background: @window; }")
                           .arg(color.name(), copied ? color.name() : QStringLiteral("@outline"))));
            // The loop variable refers into the results, which may be gone by the time of the
            // click, so the handler keeps its own copy of the field.
            const ElsterFormField copyOf = field;
            connect(copy, &QPushButton::clicked, this, [this, copyOf] { emit copyRequested(copyOf); });
            layout->addWidget(copy);
            boxLayout->addWidget(row);
        }
        column->addWidget(box);
        column->addSpacing(14);
    }
    column->addStretch(1);
    // Comes after the page has its layout, as Qt requires for the page to show. The scroll area
    // owns the page from here on.
    scroll->setWidget(page);
    // Keep the place in the list when a copy rebuilds it.
    int scrollValue = -1;
    // Must be read before setContent() replaces the old list. If the content is not a scroll area
    // yet, the cast gives null and the value stays -1.
    if (auto* old = qobject_cast<QScrollArea*>(content())) scrollValue = old->verticalScrollBar()->value();
    setContent(scroll);
    if (scrollValue > 0) {
        // Gives the new page its full height at once. The scroll bar's range follows from that
        // height, and without it an old position such as 400 would be cut down to the range known
        // so far.
        scroll->widget()->adjustSize();
        scroll->verticalScrollBar()->setValue(scrollValue);
    }
}

}  // namespace kassolto
