#pragma once

#include <QColor>
#include <QString>
#include <array>

#include "widgets/symbols.h"

namespace kassolto {

// A symbol in the form it is drawn: outlined, or filled for the selected tile.
struct SectionSymbol {
    Symbol symbol;
    bool filled;
};

// One entry of the main window's side navigation.
struct NavigationSection {
    QString title;
    QString subtitle;
    SectionSymbol icon;
    SectionSymbol activeIcon;
    QColor accent;

    static constexpr int kCount = 9;

    // The nine sections in navigation order; the index is the section index.
    static const std::array<NavigationSection, kCount>& all();
    // Any index outside 0..8 falls back to the overview, so a stale index never leaves the
    // window without a section.
    static int normalizedIndex(int index);
    static const NavigationSection& at(int index);
};

}  // namespace kassolto
