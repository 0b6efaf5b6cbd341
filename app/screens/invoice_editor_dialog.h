#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "models/company_settings.h"
#include "models/contact_record.h"

class QWidget;

namespace kassolto {

class DatabaseHelper;

// The editor for a new invoice ("INVOICE") or quote ("QUOTE"). Saves before it closes; a failed
// save keeps it open with its values and shows the failure. contactsReload gives the contacts
// anew after "Neuer Kunde". True when a document was saved.
bool openCreateInvoiceOrQuoteDialog(QWidget* parent, DatabaseHelper& db, const QString& docType,
                                    int fiscalYear, const std::optional<CompanySettings>& settings,
                                    std::vector<ContactRecord> contacts);

// "Kunden schnell anlegen": the id of the new customer, nothing when none was created. Storage
// failures leave as exceptions.
std::optional<qint64> quickCreateCustomerDialog(QWidget* parent, DatabaseHelper& db);

}  // namespace kassolto
