#pragma once

#include <QPointer>
#include <optional>
#include <vector>

#include "models/account_item.h"
#include "models/asset_item.h"
#include "models/company_settings.h"
#include "models/recurring_booking_item.h"
#include "screens/section_screen.h"

class QVBoxLayout;

namespace kassolto {

// Section 2: the fixed-asset register with its yearly depreciation, and the recurring booking
// templates. Every opening books what has fallen due (after the first paint, so the progress
// ring shows while it runs).
class AssetsRecurringScreen : public SectionScreen {
    Q_OBJECT
  public:
    static constexpr const char* kAssetsTab = "ASSETS";
    static constexpr const char* kRecurringTab = "RECURRING";
    static constexpr int kTemplateDialogWidth = 740;
    static constexpr int kAssetDialogWidth = 840;
    static constexpr int kDepreciationDialogWidth = 560;

    explicit AssetsRecurringScreen(SectionArgs args, QWidget* parent = nullptr);

    // w = windowWidth - 48; 320 when w is 320 or less, else the smaller of preferred and w.
    static int responsiveDialogWidth(int windowWidth, int preferred);
    // Focuses the field and, after the next frame, scrolls its scroll area so that the field
    // sits at 0.35 of the visible height (180 ms, ease-out).
    static void focusAndScrollTo(QWidget* field);

    QString tab() const { return m_tab; }
    bool isLoading() const { return m_loading; }
    const std::vector<AssetItem>& assets() const { return m_assets; }
    const std::vector<RecurringBookingItem>& recurring() const { return m_recurring; }

  protected:
    void setFiscalYear(int fiscalYear) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void initAndAutoProcess();
    // The red lines of templates a due run skipped, then booked (a success text, may be
    // empty): green when nothing was skipped.
    void showRunOutcome(const RecurringRunResult& run, const QString& booked);
    // False when a read failed; the progress ring then stays.
    bool loadData();
    QString todayIso() const;
    int dialogWidth(int preferred) const;
    bool smallBusiness() const;
    void setTab(const QString& tab);

    void rebuild();
    QWidget* buildKeyFigures();
    QWidget* buildToolbar(int due);
    QWidget* buildAssetsTable(int year);
    QWidget* buildRecurringList(const QString& today);
    QWidget* buildRecurringRow(const RecurringBookingItem& item, const QString& today);

    void bookAnnualDepreciation();
    void deleteAsset(const AssetItem& asset);
    void showAddAssetDialog();
    void toggleRecurringActive(const RecurringBookingItem& item, bool active);
    void executeRecurring(const RecurringBookingItem& item);
    void deleteRecurring(const RecurringBookingItem& item);
    void executeAllDueRecurring();
    void showAddRecurringDialog();

    // Whether a run that failed still stored something: a template's next due date moved.
    bool templatesMovedSince(const std::vector<RecurringBookingItem>& before);
    void reloadAndNotify();

    QString m_tab = QString::fromLatin1(kAssetsTab);
    bool m_loading = true;
    bool m_autoProcessed = false;
    bool m_openingScheduled = false;
    std::optional<CompanySettings> m_settings;
    std::vector<AccountItem> m_accounts;
    std::vector<AssetItem> m_assets;
    std::vector<RecurringBookingItem> m_recurring;

    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
};

}  // namespace kassolto
