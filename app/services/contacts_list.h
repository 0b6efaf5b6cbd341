#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/contact_record.h"

namespace kassolto {

// The rows of the contacts table: type filter, search, sort and the shown cell texts.
class ContactsList {
  public:
    static constexpr int kColumnCount = 10;
    static constexpr int kActionsColumn = 0;
    static constexpr int kNumberColumn = 1;
    static constexpr int kTermColumn = 9;

    static QString columnTitle(int column);
    static bool isSortable(int column) { return column > kActionsColumn && column < kColumnCount; }
    // "Nr." and "Firma" are bold.
    static bool isBold(int column) { return column == kNumberColumn || column == 3; }

    // "ALL", "CUSTOMER" (CUSTOMER and BOTH) or "SUPPLIER" (SUPPLIER and BOTH).
    static bool passesType(const ContactRecord& contact, const QString& typeFilter);
    // searchText trimmed; empty finds everything. Case-insensitive substring of the display
    // name, company, first and last name, number, city, VAT id or routing id.
    static bool matchesSearch(const ContactRecord& contact, const QString& searchText);

    // Positions into contacts of the rows shown, in shown order. Equal keys keep the given order.
    static std::vector<int> shownRows(const std::vector<ContactRecord>& contacts,
                                      const QString& typeFilter, const QString& searchText,
                                      int sortColumn, bool ascending);
    // A click on a header: the same column turns the direction, another one sorts ascending.
    // Column 0 changes nothing.
    static void toggleSort(int column, int& sortColumn, bool& ascending);

    static QString typeLabel(const QString& contactType);
    // Street and "zip city", each trimmed, empty ones dropped, joined by ", "; "" when both empty.
    static QString addressText(const ContactRecord& contact);
    // The text a cell shows ("—" for empty fields); "" for the actions column.
    static QString cellText(const ContactRecord& contact, int column);

    // The text a column is sorted by (lower-cased where the column asks for it).
    static QString sortKey(const ContactRecord& contact, int column);
};

}  // namespace kassolto
