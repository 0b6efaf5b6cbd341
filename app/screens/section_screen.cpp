/*
 * Keeps a section's current arguments and passes changes on to hooks that subclasses override. The
 * hooks here do nothing, so a subclass overrides just those it needs.
 */
#include "screens/section_screen.h"

#include "database/database_helper.h"

namespace kassolto {

SectionScreen::SectionScreen(SectionArgs args, QWidget* parent)
    : QWidget(parent), m_args(std::move(args)) {}

DatabaseHelper& SectionScreen::database() const {
    return m_args.db ? *m_args.db : DatabaseHelper::instance();
}

void SectionScreen::applyArgs(const SectionArgs& args) {
    // Both comparisons must run before m_args is overwritten. Settings and accounts are compared
    // as pointers, so a new object with equal contents still counts as a change.
    const bool yearChanged = args.fiscalYear != m_args.fiscalYear;
    const bool settingsChanged =
        args.settings != m_args.settings || args.accounts != m_args.accounts;
    m_args = args;
    if (yearChanged) setFiscalYear(m_args.fiscalYear);
    if (settingsChanged) setSettings(m_args.settings, m_args.accounts);
    mainDataRebuilt();
}

void SectionScreen::setFiscalYear(int) {}

void SectionScreen::setSettings(const std::shared_ptr<const CompanySettings>&,
                                const std::shared_ptr<const std::vector<AccountItem>>&) {}

void SectionScreen::mainDataRebuilt() {}

void SectionScreen::notifyDataChanged() const {
    if (m_args.onDataChanged) m_args.onDataChanged();
}

}  // namespace kassolto
