// The invoice storage and list rules on a database of 10,000 documents (20 lines each, with the
// XRechnung stored), 2,000 contacts and 100,000 bookings, each against hand-written SQLiteCpp
// code or a plain sort doing the same work. Prints the ratios at the end, over the medians of
// the repetitions.
//
//   build/bench/invoice_bench [google benchmark flags]

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "models/clock.h"
#include "services/invoice_list_rules.h"

namespace kassolto::bench {
namespace {

constexpr int kDocuments = 10000;
constexpr int kLines = 20;
constexpr int kContacts = 2000;

// Member order matters for teardown: members are destroyed in reverse, so db lets go of its
// database before root deletes the directory that holds it.
struct Fixture {
    QTemporaryDir root;
    std::unique_ptr<DatabaseHelper> db;
    std::string path;
    // Read once when the fixture is built and not refreshed, so the filter and sort benchmarks
    // work on the same records however many quotes the save benchmarks have added by then.
    std::vector<InvoiceRecord> invoices;
    std::vector<ContactRecord> contacts;
    // The two counters run on across benchmarks and repetitions. nextNumber is shared by both save
    // benchmarks, so no two saved quotes get the same number.
    int nextPayment = 1;
    int nextNumber = 1;

    Fixture() {
        buildBenchDatabase(root.path(), 100000);
        path = utf8(benchDatabaseFile(root.path()));
        {
            // This connection, its statements and the transaction live only in this block, so they
            // are closed again before DatabaseHelper opens the same directory below. One
            // transaction around all rows also spares a commit per insert, and it rolls everything
            // back if an insert throws.
            SQLite::Database d(path, SQLite::OPEN_READWRITE);
            SQLite::Transaction t(d);
            SQLite::Statement c(d, "INSERT INTO contacts (contact_type, contact_number, company_name, "
                                   "name, country, payment_term_days) VALUES ('CUSTOMER', ?, ?, ?, 'DE', 14)");
            for (int i = 1; i <= kContacts; ++i) {
                const std::string name = "Kunde " + std::to_string(i) + " GmbH";
                // A stepped statement has to be reset before it takes new values. Here i = 1 gives
                // the number K-1001 and i = 2000 gives K-3000, the range the search text in
                // benchFilter is aimed at.
                c.reset();
                c.bind(1, "K-" + std::to_string(1000 + i));
                c.bind(2, name);
                c.bind(3, name);
                c.exec();
            }
            // Filler for the stored e-invoice. At 6,000 characters in each of 10,000 documents, a
            // full list read has to carry 60 million characters of it.
            const std::string xml(6000, 'x');
            SQLite::Statement inv(d, "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, "
                                     "due_date, status, net_amount, tax_amount, gross_amount, paid_amount, "
                                     "leitweg_id, payment_terms, einvoice_format, einvoice_xml) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'Zahlbar.', 'XRECHNUNG_3.0', ?)");
            SQLite::Statement item(d, "INSERT INTO invoice_items (invoice_id, position_no, description, "
                                      "quantity, unit, unit_price_net, tax_rate, line_net, line_tax, line_gross) "
                                      "VALUES (?, ?, 'Beratung', 1, 'Stk.', 50, 19, 50, 9.5, 59.5)");
            // Both arrays are indexed with i % 4 and must stay in step. Half of the documents
            // become invoices, a quarter quotes and a quarter incoming invoices.
            static const char* types[] = {"INVOICE", "INVOICE", "QUOTE", "INCOMING_INVOICE"};
            static const char* prefixes[] = {"RE", "RE", "AN", "ER"};
            for (int i = 0; i < kDocuments; ++i) {
                // The year uses the same i % 4 as the type, so the two are tied: the quotes, for
                // example, all fall in kBenchFirstYear + 2.
                const int year = kBenchFirstYear + i % 4;
                char number[40];
                // The running number is i + 1 over all types and years, not per series: i = 0
                // gives RE-<year>-00001 and i = 2 gives AN-<year>-00003.
                std::snprintf(number, sizeof number, "%s-%d-%05d", prefixes[i % 4], year, i + 1);
                char issue[16], due[16];
                std::snprintf(issue, sizeof issue, "%d-%02d-%02d", year, 1 + i % 12, 1 + i % 28);
                std::snprintf(due, sizeof due, "%d-%02d-%02d", year, 1 + (i + 1) % 12, 1 + i % 28);
                inv.reset();
                inv.bind(1, types[i % 4]);
                inv.bind(2, number);
                // Counts on the contacts having the ids 1 to 2000. With 10,000 documents each
                // contact gets five: contact 1 has those of i = 0, 2000, 4000, 6000 and 8000.
                inv.bind(3, 1 + i % kContacts);
                inv.bind(4, issue);
                inv.bind(5, due);
                inv.bind(6, i % 3 == 0 ? "PAID" : "OPEN");
                inv.bind(7, 1000.0);
                inv.bind(8, 190.0);
                inv.bind(9, 1190.0);
                inv.bind(10, "991-" + std::to_string(i));
                inv.bind(11, xml);
                inv.exec();
                // Taken before the lines are inserted, because each of those inserts changes the
                // connection's last row id.
                const int64_t id = d.getLastInsertRowid();
                for (int l = 1; l <= kLines; ++l) {
                    item.reset();
                    item.bind(1, id);
                    item.bind(2, l);
                    item.exec();
                }
            }
            t.commit();
        }
        // The clock stands still at 1 December 2025, 9:00, so what the helper dates does not
        // depend on the day of the run and fits the dates written out in the raw benchmarks.
        db = std::make_unique<DatabaseHelper>(root.path(), std::make_shared<FixedClock>(
                                                                QDateTime(QDate(2025, 12, 1), QTime(9, 0))));
        invoices = db->getInvoices();
        contacts = db->getContacts();
    }
};

// Built on the first call and then shared by all benchmarks. They therefore see each other's
// writes in the database.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_GetInvoices(benchmark::State& state) {
    Fixture& f = fixture();
    // The returned list is also freed inside the timed loop. BM_RawInvoiceLoop does the same with
    // its own list, so both sides pay for it.
    for (auto _ : state) benchmark::DoNotOptimize(f.db->getInvoices());
}

void BM_RawInvoiceLoop(benchmark::State& state) {
    Fixture& f = fixture();
    // Opened before the loop, so only the statement, which is prepared anew for every read, counts
    // towards the time and not the opening of the file.
    SQLite::Database d(f.path, SQLite::OPEN_READONLY);
    for (auto _ : state) {
        std::vector<InvoiceRecord> out;
        SQLite::Statement q(d, "SELECT * FROM invoices ORDER BY issue_date DESC, id DESC");
        while (q.executeStep()) {
            InvoiceRecord r;
            // The columns are read by their position in SELECT *, so the indexes 0 to 14 depend on
            // the column order of the invoices table. A column added in between would shift the
            // later fields without an error.
            r.id = q.getColumn(0).getInt64();
            r.docType = QString::fromUtf8(q.getColumn(1).getText());
            r.invoiceNumber = QString::fromUtf8(q.getColumn(2).getText());
            r.contactId = q.getColumn(3).getInt64();
            r.issueDate = QString::fromUtf8(q.getColumn(4).getText());
            r.dueDate = QString::fromUtf8(q.getColumn(5).getText());
            r.status = QString::fromUtf8(q.getColumn(6).getText());
            r.netAmount = q.getColumn(7).getDouble();
            r.taxAmount = q.getColumn(8).getDouble();
            r.grossAmount = q.getColumn(9).getDouble();
            r.paidAmount = q.getColumn(10).getDouble();
            r.leitwegId = QString::fromUtf8(q.getColumn(11).getText());
            r.paymentTerms = QString::fromUtf8(q.getColumn(12).getText());
            r.einvoiceFormat = QString::fromUtf8(q.getColumn(13).getText());
            // fromUtf8 makes a copy, which is needed because SQLite's text pointer is good only
            // until the next step. For this field that means converting 6,000 characters per row.
            r.einvoiceXml = QString::fromUtf8(q.getColumn(14).getText());
            out.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(out);
    }
}

InvoiceListFilter benchFilter() {
    InvoiceListFilter filter;
    filter.fiscalYear = kBenchLastYear;
    filter.statusFilter = QStringLiteral("OPEN");
    // Of the contact numbers K-1001 to K-3000, those with K-10 in them are K-1001 to K-1099, 99 of
    // the 2,000. The text is in lower case while the stored numbers are not.
    filter.search = QStringLiteral("k-10");
    filter.sortColumn = 0;
    filter.sortAscending = true;
    return filter;
}

void BM_FilteredInvoices(benchmark::State& state) {
    Fixture& f = fixture();
    const QDate today(2025, 12, 1);
    for (auto _ : state) {
        const ContactLabels labels(f.contacts);  // once per load, as the screen does
        // The filter is built anew in each iteration as well, so its few strings are part of the
        // measured time.
        benchmark::DoNotOptimize(InvoiceListRules::filtered(f.invoices, benchFilter(), labels, today));
    }
}

void BM_StableSortSameRecords(benchmark::State& state) {
    Fixture& f = fixture();
    // The records the filter starts from, copied and sorted by number.
    for (auto _ : state) {
        // A fresh copy per iteration keeps the input in its original order; sorting f.invoices
        // itself would hand the next iteration a sorted list. The strings are implicitly shared,
        // so the copy does not duplicate the e-invoice texts.
        std::vector<InvoiceRecord> copy = f.invoices;
        // QString compares by code unit, so the prefix decides first (AN, ER, RE), then the year,
        // then the five-digit number, whose leading zeros make text order and numeric order agree.
        std::stable_sort(copy.begin(), copy.end(), [](const InvoiceRecord& a, const InvoiceRecord& b) {
            return a.invoiceNumber < b.invoiceNumber;
        });
        benchmark::DoNotOptimize(copy);
    }
}

void BM_RecordPayment(benchmark::State& state) {
    Fixture& f = fixture();
    // A helper of its own per repetition: its first payment reads the year's numbers once, as
    // the raw side's does.
    f.db = std::make_unique<DatabaseHelper>(
        f.root.path(), std::make_shared<FixedClock>(QDateTime(QDate(2025, 12, 1), QTime(9, 0))));
    // Called ahead of the loop, so that what it costs stays out of the timed payments.
    f.db->database();
    for (auto _ : state) {
        // nextPayment starts at 1, so the ids run 6, 10, 14 up to 9598 and then start over at 2,
        // always within the 10,000 documents. Five repetitions of 300 payments on both sides make
        // 3,000 steps, so 600 ids come up a second time.
        const qint64 id = 2 + 4 * (f.nextPayment++ % 2400) ;  // open invoices of every year
        // One cent against a gross amount of 1190 leaves the paid sum far below the total, even
        // for an id that comes round again.
        f.db->recordInvoicePayment(QStringLiteral("BANK"), id, QStringLiteral("2025-12-01"), 0.01);
    }
}

void BM_RawPaymentTransaction(benchmark::State& state) {
    Fixture& f = fixture();
    // The helper is given up for the length of this benchmark, so its connection does not write
    // beside the raw one. f.db is null until the end of the function, where it must be set again
    // for the benchmarks that follow.
    f.db.reset();
    SQLite::Database d(f.path, SQLite::OPEN_READWRITE);
    // Writes one log row on the same connection, so it commits or rolls back together with the
    // change it describes. The hash covers the time, table, record, action and details joined by
    // bars, in that order.
    auto audit = [&](const char* action, const std::string& details, const std::string& record,
                     const char* table) {
        const std::string ts = "2025-12-01T09:00:00.000";
        const QByteArray hash = QCryptographicHash::hash(
            QByteArray::fromStdString(ts + "|" + table + "|" + record + "|" + action + "|" + details),
            QCryptographicHash::Sha256).toHex();
        SQLite::Statement a(d, "INSERT INTO audit_log (timestamp, action, details, record_id, table_name, entry_hash) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
        a.bind(1, ts); a.bind(2, action); a.bind(3, details); a.bind(4, record); a.bind(5, table);
        a.bind(6, hash.toStdString());
        a.exec();
    };
    // The year's highest number the fast way: read once, raised by its own inserts, read again
    // only when another connection has written (PRAGMA data_version).
    std::optional<int64_t> highest;
    int64_t dataVersion = -1;
    for (auto _ : state) {
        const int64_t id = 2 + 4 * (f.nextPayment++ % 2400);
        SQLite::Transaction t(d);
        SQLite::Statement doc(d, "SELECT * FROM invoices WHERE id = ?");
        doc.bind(1, id);
        doc.executeStep();
        SQLite::Statement settings(d, "SELECT * FROM company_settings WHERE id = 1");
        settings.executeStep();
        SQLite::Statement accounts(d, "SELECT * FROM accounts WHERE chart_code = 'SKR03' AND is_active = 1 ORDER BY account_number");
        while (accounts.executeStep()) {}
        const int64_t version = d.execAndGet("PRAGMA data_version").getInt64();
        if (version != dataVersion) highest.reset();
        dataVersion = version;
        if (!highest) {
            highest = 0;
            SQLite::Statement num(
                d, "SELECT doc_number FROM journal_entries WHERE doc_number LIKE 'BU-2025-%'");
            while (num.executeStep()) {
                const char* text = num.getColumn(0).getText();
                // LIKE ignores the case of ASCII letters, so the prefix is checked again exactly
                // before the digits behind its eight characters are read.
                if (std::strncmp(text, "BU-2025-", 8) != 0) continue;
                char* end = nullptr;
                const long long value = std::strtoll(text + 8, &end, 10);
                // Only a number that runs to the end of the text counts: BU-2025-00042 gives 42,
                // while BU-2025-42a stops at the letter and is passed over. Comparing values
                // rather than texts puts 10 above 9.
                if (*end == '\0' && value > *highest) highest = value;
            }
        }
        SQLite::Statement ins(d, "INSERT INTO journal_entries (doc_number, booking_date, document_date, account_channel, "
                                 "debit_account, credit_account, net_amount, tax_amount, gross_amount, tax_rate, tax_case, "
                                 "description, contact_id, invoice_id, is_locked, created_at) "
                                 "VALUES (?, '2025-12-01', '2025-01-01', 'BANK', '1100', '8400', 0.01, 0, 0.01, 19, 'STANDARD', 'Zahlung', 1, ?, 0, 'x')");
        // Raised first and then used: with 41 as the highest number, this booking becomes
        // BU-2025-42 and highest stands at 42 for the next one.
        ins.bind(1, "BU-2025-" + std::to_string(++*highest));
        ins.bind(2, id);
        ins.exec();
        // The row id is read while the arguments are evaluated, before audit inserts a row of its
        // own, so it is still that of the booking.
        audit("INSERT", "Beleg", std::to_string(d.getLastInsertRowid()), "journal_entries");
        SQLite::Statement up(d, "UPDATE invoices SET paid_amount = paid_amount + 0.01, status = 'PARTIAL' WHERE id = ?");
        up.bind(1, id);
        up.exec();
        audit("PAYMENT", "Zahlung", std::to_string(id), "invoices");
        t.commit();
    }
    f.db = std::make_unique<DatabaseHelper>(f.root.path(), std::make_shared<FixedClock>(
                                                               QDateTime(QDate(2025, 12, 1), QTime(9, 0))));
}

std::vector<InvoiceItemRecord> twentyLines() {
    // Twenty lines of 50 net and 9.5 tax (19 %) add up to 1000 + 190 = 1190, the gross amount the
    // save benchmark puts on its document.
    std::vector<InvoiceItemRecord> items(kLines);
    for (InvoiceItemRecord& i : items) {
        i.description = QStringLiteral("Beratung");
        i.unitPriceNet = i.lineNet = 50;
        i.lineTax = 9.5;
        i.lineGross = 59.5;
    }
    return items;
}

void BM_SaveInvoiceWithItems(benchmark::State& state) {
    Fixture& f = fixture();
    // Prepared once outside the loop, so building the lines is not measured; the record itself is
    // built anew each time because its number changes.
    const std::vector<InvoiceItemRecord> items = twentyLines();
    for (auto _ : state) {
        InvoiceRecord r;
        r.docType = QStringLiteral("QUOTE");
        r.invoiceNumber = QStringLiteral("AN-BENCH-%1").arg(f.nextNumber++);
        r.contactId = 1;
        r.issueDate = r.dueDate = QStringLiteral("2025-12-01");
        r.grossAmount = 1190;
        f.db->saveInvoiceWithItems(false, r, items);
    }
}

void BM_RawSaveInserts(benchmark::State& state) {
    Fixture& f = fixture();
    // As in the raw payment benchmark, the helper is dropped here and has to be put back after the
    // loop, since others reach through f.db without a check.
    f.db.reset();
    SQLite::Database d(f.path, SQLite::OPEN_READWRITE);
    for (auto _ : state) {
        SQLite::Transaction t(d);
        SQLite::Statement settings(d, "SELECT * FROM company_settings WHERE id = 1");
        settings.executeStep();
        SQLite::Statement inv(d, "INSERT INTO invoices (doc_type, invoice_number, contact_id, issue_date, due_date, "
                                 "status, net_amount, tax_amount, gross_amount, paid_amount, leitweg_id, payment_terms, "
                                 "einvoice_format, einvoice_xml) VALUES ('QUOTE', ?, 1, '2025-12-01', '2025-12-01', "
                                 "'OPEN', 0, 0, 1190, 0, '', '', 'NONE', '')");
        inv.bind(1, "AN-RAW-" + std::to_string(f.nextNumber++));
        inv.exec();
        // Kept in a variable because both the twenty line inserts and the log row need the
        // document's id, and the line inserts replace the last row id.
        const int64_t id = d.getLastInsertRowid();
        SQLite::Statement item(d, "INSERT INTO invoice_items (invoice_id, position_no, description, quantity, unit, "
                                  "unit_price_net, tax_rate, line_net, line_tax, line_gross) "
                                  "VALUES (?, ?, 'Beratung', 1, 'Stk.', 50, 19, 50, 9.5, 59.5)");
        for (int l = 1; l <= kLines; ++l) {
            item.reset();
            item.bind(1, id);
            item.bind(2, l);
            item.exec();
        }
        const std::string details = "Beleg";
        const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(details), QCryptographicHash::Sha256).toHex();
        SQLite::Statement a(d, "INSERT INTO audit_log (timestamp, action, details, record_id, table_name, entry_hash) "
                               "VALUES ('t', 'INSERT_QUOTE', ?, ?, 'invoices', ?)");
        a.bind(1, details);
        a.bind(2, std::to_string(id));
        a.bind(3, hash.toStdString());
        a.exec();
        t.commit();
    }
    f.db = std::make_unique<DatabaseHelper>(f.root.path(), std::make_shared<FixedClock>(
                                                               QDateTime(QDate(2025, 12, 1), QTime(9, 0))));
}

// The list reads repeat too, so no one slow stretch decides them.
BENCHMARK(BM_GetInvoices)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_RawInvoiceLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_FilteredInvoices)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_StableSortSameRecords)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
// The writing benchmarks run a fixed number of iterations, so both sides of a pair add the same
// number of rows. With a minimum time instead, the faster side would write more and grow the
// database further.
BENCHMARK(BM_RecordPayment)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5);
BENCHMARK(BM_RawPaymentTransaction)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5);
BENCHMARK(BM_SaveInvoiceWithItems)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);
BENCHMARK(BM_RawSaveInserts)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto::bench;
    // The 0 stands where the journal benchmarks pass their default number of bookings. It has no
    // effect on the data here, as the fixture builds its 100,000 itself.
    BenchOptions options = initBench(argc, argv, 0);
    // Qt keeps references to argc and argv, so options has to live as long as app.
    QCoreApplication app(options.argc, options.argv.data());
    // Builds the database now; otherwise the first benchmark to run would do it.
    fixture();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    // The names must match the functions registered with BENCHMARK above, so renaming one means
    // changing it here too.
    printRatio("getInvoices/raw step loop", reporter.ratio("BM_GetInvoices", "BM_RawInvoiceLoop"),
               1.5);
    printRatio("filtered invoice list/stable sort of the records",
               reporter.ratio("BM_FilteredInvoices", "BM_StableSortSameRecords"), 4.0);
    printRatio("recordInvoicePayment/raw transaction",
               reporter.ratio("BM_RecordPayment", "BM_RawPaymentTransaction"), 1.3);
    printRatio("saveInvoiceWithItems/raw inserts",
               reporter.ratio("BM_SaveInvoiceWithItems", "BM_RawSaveInserts"), 1.5);
    // An absolute limit beside the ratios, converted from nanoseconds: 12,300,000 prints as 12.30
    // ms. Without a figure for this benchmark the line is left out.
    if (const auto filtered = reporter.nanos("BM_FilteredInvoices")) {
        std::printf("filtered invoice list: %.2f ms (target < 16 ms)%s\n", *filtered / 1e6,
                    missedMark(*filtered / 1e6 < 16));
    }
    // A missed target shows only in the printed text; the exit code stays 0.
    return 0;
}
