#pragma once

#include "screens/section_screen.h"

namespace kassolto {

// Creates the screen of a section. This is the one place a section's screen is plugged in.
// What each section reads of its arguments:
//   0 overview cockpit: mainData (and fiscalYear)
//   1 journal, 2 assets and recurring bookings, 3 invoices, 5 data exchange, 6 reports:
//     fiscalYear, onDataChanged
//   4 contacts, 7 GoBD check and backup: onDataChanged
//   8 settings: settings, accounts, onDataChanged
class SectionRegistry {
  public:
    // Any index outside 0..8 gives an empty screen.
    static SectionScreen* createScreen(int index, const SectionArgs& args,
                                       QWidget* parent = nullptr);
};

}  // namespace kassolto
