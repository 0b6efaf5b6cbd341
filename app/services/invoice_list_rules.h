#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

#include "models/contact_record.h"
#include "models/invoice_record.h"

namespace kassolto {

// The chip a row of the invoices list shows.
enum class InvoiceChipKind { Paid, Open, Overdue };
struct InvoiceChip {
    InvoiceChipKind kind = InvoiceChipKind::Open;
    QString text;
};

struct InvoiceKeyFigures {
    double openReceivables = 0.0;
    double openPayables = 0.0;
    int overdueCount = 0;
    int einvoiceCount = 0;
};

struct InvoiceListFilter {
    int fiscalYear = 0;
    QString typeFilter = QStringLiteral("ALL");
    QString statusFilter = QStringLiteral("ALL");
    QString search;  // trimmed
    int sortColumn = 0;
    bool sortAscending = false;
};

// Id -> "<number> – <name>", built once per load.
class ContactLabels {
  public:
    ContactLabels() = default;
    explicit ContactLabels(const std::vector<ContactRecord>& contacts);
    QString label(qint64 contactId) const;
    // The label lower-cased, for search and sort.
    const QString& lowerLabel(qint64 contactId) const;

  private:
    QHash<qint64, QString> m_labels;
    mutable QHash<qint64, QString> m_lower;
};

// The list rules of the invoices screen, without widgets.
class InvoiceListRules {
  public:
    static constexpr int kColumnCount = 10;
    static const std::vector<double>& baseColumnWidths();  // sum 1359

    // The due date as ISO yyyy-MM-dd; anything else is not a date.
    static QDate readIsoDate(const QString& text);
    static bool isOverdue(const InvoiceRecord& invoice, const QDate& today);
    static bool inYear(const InvoiceRecord& invoice, int year);
    static std::vector<InvoiceRecord> yearSet(const std::vector<InvoiceRecord>& all, int year);
    static InvoiceChip chip(const InvoiceRecord& invoice, const QDate& today);
    static QString typeText(const InvoiceRecord& invoice);
    static InvoiceKeyFigures keyFigures(const std::vector<InvoiceRecord>& yearSet,
                                        const QDate& today);
    static std::vector<InvoiceRecord> filtered(const std::vector<InvoiceRecord>& all,
                                               const InvoiceListFilter& filter,
                                               const ContactLabels& labels, const QDate& today);

    // Which row actions a document offers, in their order.
    struct Actions {
        bool pdf = true;
        bool dunning = false;
        bool convert = false;
        bool payment = false;
        bool xrechnung = false;
    };
    static Actions actions(const InvoiceRecord& invoice, const QDate& today);
};

}  // namespace kassolto
