#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "database/journal_watch.h"
#include "models/account_item.h"
#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_record.h"
#include "models/journal_entry.h"
#include "services/overview_figures.h"

namespace kassolto {

class DatabaseHelper;

// The overview's figures computed by a load on its worker, for the inputs they name.
struct PreparedOverview {
    int year = 0;
    QString filter;
    QString search;
    std::shared_ptr<const std::vector<AccountItem>> accounts;
    std::shared_ptr<const std::vector<JournalEntry>> entries;
    std::shared_ptr<const std::vector<InvoiceRecord>> invoices;
    OverviewFigures figures;  // points into entries
};

// What the main window holds and shows at a glance. Each load replaces the lists as a whole and
// never changes one in place, so a screen may keep the pointers it was handed.
struct MainWindowData {
    std::shared_ptr<const CompanySettings> settings;
    std::shared_ptr<const std::vector<AccountItem>> accounts;
    std::shared_ptr<const std::vector<JournalEntry>> journalEntries;
    // Taken before journalEntries was read; a screen whose own stamp is equal may share the list.
    std::optional<JournalWatch::Stamp> journalStamp;
    std::shared_ptr<const std::vector<InvoiceRecord>> invoices;
    std::shared_ptr<const std::vector<ContactRecord>> contacts;
    // The overview's booking list search and filter (ALL, LOCKED, OPEN) live here, so they
    // survive switching to another section and back.
    QString searchText;
    QString bookingFilter = QStringLiteral("ALL");
    // From the last load; the overview uses it while its inputs are the ones named there.
    std::shared_ptr<const PreparedOverview> preparedOverview;
};

// The arguments the main window hands a section screen at creation and at every rebuild.
struct SectionArgs {
    int fiscalYear = 0;
    std::shared_ptr<const CompanySettings> settings;
    std::shared_ptr<const std::vector<AccountItem>> accounts;
    // Posts the main window's reload; returns at once.
    std::function<void()> onDataChanged;
    // The main window's own data (the overview reads it directly); owned by the main window,
    // which outlives its screens.
    MainWindowData* mainData = nullptr;
    // The main window's storage; null means DatabaseHelper::instance().
    DatabaseHelper* db = nullptr;
    // Shows another section (the overview's "Neue Buchung erfassen"); may be empty.
    std::function<void(int)> selectSection;
};

// Base of every section screen. The main window creates the screen anew when its section is
// selected and, while the section stays shown, hands it the current arguments through
// applyArgs(); the screen keeps its state and reacts only to what changed.
class SectionScreen : public QWidget {
    Q_OBJECT
  public:
    explicit SectionScreen(SectionArgs args, QWidget* parent = nullptr);

    const SectionArgs& args() const { return m_args; }
    int fiscalYear() const { return m_args.fiscalYear; }
    // The storage of args(), and its clock as the one source of today and now.
    DatabaseHelper& database() const;

    // Stores the new arguments, then calls setFiscalYear() when the year differs,
    // setSettings() when the settings or accounts object differs, and mainDataRebuilt() always.
    void applyArgs(const SectionArgs& args);

  protected:
    // args() already holds the new values when these run.
    virtual void setFiscalYear(int fiscalYear);
    virtual void setSettings(const std::shared_ptr<const CompanySettings>& settings,
                             const std::shared_ptr<const std::vector<AccountItem>>& accounts);
    // Every rebuild of the main window, after the hooks above (the overview recomputes here).
    virtual void mainDataRebuilt();

    // The main window's reload; safe to call when none was given.
    void notifyDataChanged() const;

  private:
    SectionArgs m_args;
};

}  // namespace kassolto
