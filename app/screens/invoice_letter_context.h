#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "models/company_settings.h"
#include "models/contact_record.h"
#include "models/invoice_item_record.h"
#include "models/invoice_record.h"
#include "services/invoice_design_config.h"
#include "widgets/symbols.h"

class QPushButton;
class QWidget;

namespace kassolto {

class DatabaseHelper;

// What the invoices screen has loaded and hands to its letter, XRechnung and design dialogs.
struct InvoiceLetterContext {
    DatabaseHelper* db = nullptr;             // null: DatabaseHelper::instance()
    std::optional<CompanySettings> settings;  // absent until the screen's first load
    InvoiceDesignConfig design;
    std::vector<ContactRecord> contacts;
    std::vector<InvoiceRecord> invoices;  // newest issue date first
    int fiscalYear = 0;
    // The stored lines of a document, in position order.
    std::function<std::vector<InvoiceItemRecord>(qint64 invoiceId)> loadItems;

    DatabaseHelper& database() const;
    // The loaded contact with that id, else the in-memory substitute customer.
    ContactRecord contactFor(qint64 contactId) const;
};

// The stand-in for a document whose contact is gone: "Kunde", number "K-1000".
ContactRecord substituteCustomer(qint64 contactId);

// Writes bytes as the whole file (QSaveFile); throws FileSystemError.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// A new folder "<prefix>XXXXXX" in the system's temporary folder that is never removed.
QString newKeptTempFolder(const QString& prefix);

// Opens a file with its default program; shows "Kein Programm zum Öffnen der Datei gefunden: …"
// in the red bar of `messageTarget`'s window when no program takes it.
void openWithDefaultProgram(QWidget* messageTarget, const QString& path);

enum class DialogButtonKind { Filled, Outlined, Text };

// A footer or row button of the letter dialogs, with an optional symbol.
QPushButton* makeDialogButton(const QString& text, DialogButtonKind kind,
                              std::optional<Symbol> symbol = std::nullopt,
                              QWidget* parent = nullptr);

}  // namespace kassolto
