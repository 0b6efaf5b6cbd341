/*
 * Builds four cards in a grid and turns the journal entries held by the screen into CSV files. A
 * click on one of the three export cards runs its method, which filters the shared journal by the
 * screen's fiscal year, has the data exchange service build the text, encodes it and passes the
 * bytes to saveExport for the file dialog, the write and the message. The fourth card only shows a
 * hint and touches no file. Nothing is read from the database here beyond its clock, so an export
 * holds what the last successful load put into the shared state.
 */
#include "screens/import_export_export_tab.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include "database/database_helper.h"
#include "models/errors.h"
#include "screens/import_export_screen.h"
#include "services/data_exchange_export.h"
#include "services/file_text.h"
#include "theme/app_theme.h"
#include "theme/theme_sheet.h"
#include "widgets/message_bar.h"
#include "widgets/platform_services.h"
#include "widgets/screen_parts.h"

namespace kassolto {

namespace {

// Puts icon tile and title on top, then the description, then the button at the bottom right. The
// caller creates description without a parent; adding it to the column makes the card its owner,
// so each call needs a label of its own. objectName also names the button: "datevCard" gives
// "datevCardButton", so renaming a card renames its button too.
QFrame* exportCard(const QString& buttonLabel, const QColor& accent, const QString& iconText,
                   const std::function<void()>& action, QLabel* description, const QString& title,
                   const QString& objectName) {
    auto* frame = card(objectName);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 18, 20, 18);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(iconText);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    QColor tile = accent;
    tile.setAlphaF(0.12);
    // The tile is a faint tint of the accent while the letter keeps the full colour. The 31 is the
    // alpha on a scale of 255, about 0.12.
    icon->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); color: %4; border-radius: 10px;"
                                       " font-weight: bold; font-size: 16px;")
                            .arg(tile.red())
                            .arg(tile.green())
                            .arg(tile.blue())
                            .arg(accent.name()));
    auto* titleLabel = new QLabel(title);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    titleLabel->setFont(bold);
    titleLabel->setWordWrap(true);
    top->addWidget(icon);
    top->addSpacing(12);
    top->addWidget(titleLabel, 1);
    column->addLayout(top);
    description->setWordWrap(true);
    description->setStyleSheet(themed(QStringLiteral("color: @hint;")));
    column->addWidget(description);
    // Takes up the spare height, so the buttons of cards in the same grid row line up at the
    // bottom even when their descriptions differ in length.
    column->addStretch(1);
    auto* button = new QPushButton(QStringLiteral("⤓  ") + buttonLabel);
    button->setObjectName(objectName + QStringLiteral("Button"));
    // The card is the context object, so the connection ends with it. The actions capture the tab,
    // which owns the card through its grid and therefore outlives it.
    QObject::connect(button, &QPushButton::clicked, frame, action);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    column->addLayout(row);
    return frame;
}

}  // namespace

ImportExportExportTab::ImportExportExportTab(ImportExportScreen& screen)
    : m_screen(screen) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setSpacing(12);
    // Kept as a member because its text carries a count and a year. It starts empty and gets its
    // text from refresh(), whereas the other three descriptions are fixed and need no pointer.
    m_datevDescription = new QLabel;
    m_datevDescription->setObjectName(QStringLiteral("datevDescription"));
    grid->addWidget(
        exportCard(
            QStringLiteral("DATEV-CSV exportieren"), QColor(AppTheme::kPrimary),
            QStringLiteral("D"), [this] { exportDatevCsv(); }, m_datevDescription,
            QStringLiteral("DATEV-Buchungsstapel (EXTF CSV)"), QStringLiteral("datevCard")),
        0, 0);
    grid->addWidget(
        exportCard(
            QStringLiteral("ELSTER-Kennzahlen exportieren"), QColor(AppTheme::kTertiary),
            QStringLiteral("E"), [this] { exportElsterUstvaCsv(); },
            new QLabel(QStringLiteral(
                "Berechnete Kennzahlen für Mein ELSTER (Anlage EÜR Zeile 14/23/37 sowie "
                "UStVA-Kennzahlen 81, 86 und 66) übersichtlich als CSV.")),
            QStringLiteral("ELSTER-Übergabewerte (Anlage EÜR & UStVA)"),
            QStringLiteral("elsterCard")),
        0, 1);
    grid->addWidget(
        exportCard(QStringLiteral("Journal-CSV speichern"), QColor(0xFF7C3AED), QStringLiteral("J"),
                   [this] { exportFullJournalCsv(); },
                   new QLabel(QStringLiteral(
                       "Alle Buchungssätze inkl. Soll/Haben-Konten, Netto, USt, Brutto, "
                       "Buchungstext und GoBD-Festschreibungsstatus.")),
                   QStringLiteral("Komplettes Buchungsjournal (Excel / CSV)"),
                   QStringLiteral("journalCard")),
        1, 0);
    grid->addWidget(
        exportCard(
            QStringLiteral("Hinweise anzeigen"), QColor(AppTheme::kAmber), QStringLiteral("X"),
            [this] {
                // Needs no journal data and opens no dialog, and unlike the exports it does not
                // emit actionFinished.
                MessageBar::showInfo(this, QStringLiteral("Tipp: Öffne im Bereich „Rechnungen“ das "
                                                          "XML-Symbol neben einer Rechnung für den "
                                                          "direkten XRechnung-Export."));
            },
            new QLabel(QStringLiteral(
                "Alle Ausgangsrechnungen erzeugen automatisch EN-16931-konformes "
                "XRechnung-XML, das du direkt unter „Rechnungen“ herunterladen kannst.")),
            QStringLiteral("XRechnung 3.0 & ZUGFeRD-Übergabe"), QStringLiteral("xrechnungCard")),
        1, 1);
    // Row 2 holds no card; it takes the spare height so that the two card rows stay at the top
    // instead of being spread over the tab.
    grid->setRowStretch(2, 1);
}

// Runs after each render of the screen and on a change of fiscal year. The count uses the same
// filter as the exports: with 120 entries in the journal, 45 of them in 2024, the card for 2024
// says 45.
void ImportExportExportTab::refresh() {
    const int year = m_screen.fiscalYear();
    const auto count = dataexchange::entriesOfYear(m_screen.state().journalEntries, year).size();
    m_datevDescription->setText(
        QStringLiteral("Standardisierter Export für Steuerberater, DATEV Kanzlei-Rechnungswesen "
                       "und kompatible Finanzsoftware (%1 Buchungen in %2).")
            .arg(count)
            .arg(year));
}

// Common end of the three exports. The bytes are complete before the dialog opens, so a reload
// while it is open cannot change what gets written.
void ImportExportExportTab::saveExport(const QString& title, const QString& proposedName,
                                       const QByteArray& bytes, const QString& successPrefix) {
    const auto path =
        PlatformServices::current().saveFile(this, title, proposedName, {QStringLiteral("csv")});
    // No path means the dialog was cancelled: no message appears and actionFinished is not
    // emitted, so code waiting for that signal must not count on it here.
    if (!path) return;
    try {
        filetext::writeFileAtomically(*path, bytes);
    } catch (const std::exception& error) {
        // The message comes before the signal on this path as on the successful one, so a listener
        // to actionFinished finds the outcome already shown.
        MessageBar::showError(this, QStringLiteral("Export fehlgeschlagen: ") + textFormOf(error));
        emit m_screen.actionFinished();
        return;
    }
    MessageBar::showInfo(this, successPrefix + *path);
    emit m_screen.actionFinished();
}

// Besides the entries of the year this export needs the accounts and company settings from the
// state. The current time comes from the database's clock and not from the system directly, so a
// replaced clock also governs this file.
void ImportExportExportTab::exportDatevCsv() {
    const ImportExportState& s = m_screen.state();
    const int year = m_screen.fiscalYear();
    const QString text =
        dataexchange::buildDatevExtfCsv(dataexchange::entriesOfYear(s.journalEntries, year),
                                        s.settings, year, s.accounts, m_screen.database().clock().now());
    // The text goes through encodeDatev, not toUtf8 as in the other two exports; keep the two ways
    // apart when sharing code. For 2024 the proposed name is EXTF_Buchungsstapel_2024.csv.
    saveExport(QStringLiteral("DATEV-Buchungsstapel (EXTF CSV) exportieren"),
               QStringLiteral("EXTF_Buchungsstapel_%1.csv").arg(year),
               dataexchange::encodeDatev(text), QStringLiteral("DATEV-Export gespeichert: "));
}

// Passes the accounts along with the entries, so both must stem from the same load; applyLoad
// replaces them together.
void ImportExportExportTab::exportElsterUstvaCsv() {
    const ImportExportState& s = m_screen.state();
    const int year = m_screen.fiscalYear();
    const QString text = dataexchange::buildElsterCsv(
        dataexchange::entriesOfYear(s.journalEntries, year), s.accounts, s.settings, year);
    // toUtf8 adds no byte order mark of its own, so the file starts with exactly the first
    // character of the built text.
    saveExport(QStringLiteral("ELSTER-Kennzahlen (Anlage EÜR & UStVA) speichern"),
               QStringLiteral("ELSTER_EUER_UStVA_%1.csv").arg(year), text.toUtf8(),
               QStringLiteral("ELSTER-Übergabedatei gespeichert: "));
}

// Works from the entries alone, without accounts or settings, so a change to those does not reach
// this file unless the entries change as well.
void ImportExportExportTab::exportFullJournalCsv() {
    const int year = m_screen.fiscalYear();
    const QString text = dataexchange::buildJournalCsv(
        dataexchange::entriesOfYear(m_screen.state().journalEntries, year));
    saveExport(QStringLiteral("Komplettes Buchungsjournal als CSV speichern"),
               QStringLiteral("Journal_%1_Veltrano.csv").arg(year), text.toUtf8(),
               QStringLiteral("Journal-CSV gespeichert: "));
}

}  // namespace kassolto
