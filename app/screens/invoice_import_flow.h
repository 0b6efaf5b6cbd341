#pragma once

class QWidget;

namespace kassolto {

class DatabaseHelper;

// "E-Rechnung importieren (XML / ZUGFeRD)": reads and checks the chosen file, shows the check
// and, once confirmed, stores supplier, archived file and incoming invoice. Nothing is stored
// before the confirmation; failures show in the red bar. True when an invoice was stored.
bool importEInvoiceDialog(QWidget* parent, DatabaseHelper& db, int fiscalYear);

}  // namespace kassolto
