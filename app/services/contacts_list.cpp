/*
 * Turns a list of contact records into what a table shows: which rows, in which order, with which
 * cell texts. shownRows filters with passesType and matchesSearch, then orders the remaining
 * positions by sortKey or, for the payment term, by the number itself. The caller keeps the sort
 * state and passes it in; toggleSort changes it in place on a header click, after which shownRows
 * has to run again. Sorting and display use separate texts, so a column added or moved needs
 * matching cases in sortKey, cellText and columnTitle.
 */
#include "services/contacts_list.h"

#include <QStringList>
#include <algorithm>

namespace kassolto {

namespace {

const QString kDash = QStringLiteral("—");

// Replaces only a truly empty text. A field holding just blanks is shown as it is, except for the
// address, which addressText has trimmed before.
QString orDash(const QString& text) { return text.isEmpty() ? kDash : text; }

}  // namespace

QString ContactsList::columnTitle(int column) {
    static const QStringList titles = {
        QStringLiteral("Aktionen"),    QStringLiteral("Nr."),       QStringLiteral("Typ"),
        QStringLiteral("Firma"),       QStringLiteral("Vorname"),   QStringLiteral("Nachname"),
        QStringLiteral("Anschrift"),   QStringLiteral("USt-IdNr."), QStringLiteral("Leitweg-ID"),
        QStringLiteral("Zahlungsziel")};
    // value() gives an empty string for a column outside the list, where operator[] would be out
    // of range.
    return titles.value(column);
}

bool ContactsList::passesType(const ContactRecord& contact, const QString& typeFilter) {
    const QString& type = contact.contactType;
    if (typeFilter == QLatin1String("CUSTOMER")) {
        return type == QLatin1String("CUSTOMER") || type == QLatin1String("BOTH");
    }
    if (typeFilter == QLatin1String("SUPPLIER")) {
        return type == QLatin1String("SUPPLIER") || type == QLatin1String("BOTH");
    }
    // Any other filter text, "ALL" included, lets the contact through, so a misspelt filter shows
    // too many rows rather than none.
    return true;
}

// The query has to lie within a single field. With first name "Anna" and last name "Berg", "anna
// berg" is found only if the display name or company holds it in that form.
bool ContactsList::matchesSearch(const ContactRecord& contact, const QString& searchText) {
    if (searchText.isEmpty()) return true;
    const QString query = searchText.toLower();
    for (const QString* field :
         {&contact.name, &contact.companyName, &contact.firstName, &contact.lastName,
          &contact.contactNumber, &contact.city, &contact.vatId, &contact.leitwegId}) {
        if (field->toLower().contains(query)) return true;
    }
    return false;
}

// Columns 1, 2, 7 and 8 keep their case, and comparison is by character, so number "10" comes
// before "9". Column 9 has no key here because shownRows sorts it as a number before any keys are
// built.
QString ContactsList::sortKey(const ContactRecord& c, int column) {
    switch (column) {
        case 1:
            return c.contactNumber;
        case 2:
            return c.contactType;
        case 3:
            return c.companyName.toLower();
        case 4:
            return c.firstName.toLower();
        case 5:
            return c.lastName.toLower();
        case 6:
            // Built from the raw parts without the comma of addressText, so a contact without a
            // street has a key that begins with a blank and sorts ahead of the filled ones.
            return (c.street + QLatin1Char(' ') + c.zipCode + QLatin1Char(' ') + c.city).toLower();
        case 7:
            return c.vatId;
        case 8:
            return c.leitwegId;
        default:
            return {};
    }
}

std::vector<int> ContactsList::shownRows(const std::vector<ContactRecord>& contacts,
                                         const QString& typeFilter, const QString& searchText,
                                         int sortColumn, bool ascending) {
    // Holds positions rather than copies, so the result is valid only as long as the contacts
    // vector keeps its order.
    std::vector<int> rows;
    rows.reserve(contacts.size());
    for (int i = 0; i < static_cast<int>(contacts.size()); ++i) {
        const ContactRecord& c = contacts[static_cast<size_t>(i)];
        if (passesType(c, typeFilter) && matchesSearch(c, searchText)) rows.push_back(i);
    }
    // A column that cannot be sorted, such as 0 or -1, leaves the filtered rows in the order of
    // the input.
    if (!isSortable(sortColumn)) return rows;
    const auto at = [&contacts](int i) -> const ContactRecord& {
        return contacts[static_cast<size_t>(i)];
    };
    // Compared as numbers, because as text "14 Tage" would come before "7 Tage".
    if (sortColumn == kTermColumn) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const qint64 x = at(a).paymentTermDays;
            const qint64 y = at(b).paymentTermDays;
            // Descending swaps the operands instead of negating the result. Negating would make
            // equal terms count as "less" in both directions, which std::stable_sort does not
            // allow.
            return ascending ? x < y : y < x;
        });
        return rows;
    }
    // The keys once per row, not once per comparison; compared by UTF-16 code units.
    std::vector<QString> keys(contacts.size());
    // Keys are stored under the contact's position, not the row's, which is why the vector is as
    // long as contacts. Slots of filtered-out contacts stay empty and are not read.
    for (int i : rows) keys[static_cast<size_t>(i)] = sortKey(at(i), sortColumn);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int order = QString::compare(keys[static_cast<size_t>(a)],
                                           keys[static_cast<size_t>(b)], Qt::CaseSensitive);
        return ascending ? order < 0 : order > 0;
    });
    return rows;
}

void ContactsList::toggleSort(int column, int& sortColumn, bool& ascending) {
    if (!isSortable(column)) return;
    if (column == sortColumn) {
        ascending = !ascending;
    } else {
        sortColumn = column;
        ascending = true;
    }
}

// Whatever is neither CUSTOMER nor SUPPLIER gets the label for both, an empty type included.
QString ContactsList::typeLabel(const QString& contactType) {
    if (contactType == QLatin1String("CUSTOMER")) return QStringLiteral("Kunde");
    if (contactType == QLatin1String("SUPPLIER")) return QStringLiteral("Lieferant");
    return QStringLiteral("Beides");
}

QString ContactsList::addressText(const ContactRecord& c) {
    QStringList parts;
    const QString street = c.street.trimmed();
    // The outer trim removes the joining blank when one part is missing: zip "10115" without a
    // city gives "10115", and with both missing the place is empty and gets dropped below.
    const QString place = (c.zipCode + QLatin1Char(' ') + c.city).trimmed();
    if (!street.isEmpty()) parts << street;
    if (!place.isEmpty()) parts << place;
    return parts.join(QStringLiteral(", "));
}

QString ContactsList::cellText(const ContactRecord& c, int column) {
    switch (column) {
        case 1:
            return c.contactNumber;
        case 2:
            return typeLabel(c.contactType);
        case 3:
            return orDash(c.companyName);
        case 4:
            return orDash(c.firstName);
        case 5:
            return orDash(c.lastName);
        case 6:
            return orDash(addressText(c));
        case 7:
            return orDash(c.vatId);
        case 8:
            return orDash(c.leitwegId);
        case 9:
            return QString::number(c.paymentTermDays) + QStringLiteral(" Tage");
        default:
            return {};
    }
}

}  // namespace kassolto
