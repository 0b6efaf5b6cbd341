// The mass CSV import (read, compute, store in one transaction) of a 100,000-row file into the
// 100,000-booking database, against raw SQLiteCpp inserts of the same journal and audit rows
// with their digests in one transaction, same pragmas; and the reading of a 10,000-line bank
// statement against 1,000 open invoices.
//
//   build/bench/data_exchange_bench [--rows=N] [--bookings=N] [google benchmark flags]

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "bench_data.h"
#include "bench_report.h"
#include "database/database_helper.h"
#include "models/clock.h"
#include "models/money.h"
#include "services/bank_statement.h"
#include "services/csv_reading.h"
#include "services/data_exchange_import.h"

namespace kassolto::bench {
namespace {

// Defaults that main may overwrite from the command line. The benchmark functions read them when
// they run, so they and g_master must be set before RunSpecifiedBenchmarks.
int g_rows = 100000;
int g_bookings = 100000;
QString g_master;

// A shop export without a number column: date, text, gross, every tenth row an expense.
QByteArray csvFile(int rows) {
    QByteArray csv = "Datum;Beschreibung;Brutto;USt\n";
    csv.reserve(rows * 48);
    // Days stop at 28 so that the date exists in every month. Row 0 reads "1.1.2026;Bestellung
    // 100000;-10,90;7", and row 28 is the first of February.
    for (int i = 0; i < rows; ++i) {
        const int day = 1 + i % 28;
        const int month = 1 + (i / 28) % 12;
        csv += QByteArray::number(day) + '.' + QByteArray::number(month) + ".2026;Bestellung " +
               QByteArray::number(100000 + i) + (i % 10 == 0 ? ";-" : ";") +
               QByteArray::number(10 + i % 500) + ",90;" + (i % 3 == 0 ? "7" : "19") + '\n';
    }
    return csv;
}

// The header names must match the first line csvFile writes, and the fiscal year its dates. Today
// and the creation time are fixed, so the plan does not depend on the day the bench runs.
dataexchange::ImportOptions importOptions() {
    dataexchange::ImportOptions o;
    o.mapping = csv::autoDetectColumns({QStringLiteral("Datum"), QStringLiteral("Beschreibung"),
                                        QStringLiteral("Brutto"), QStringLiteral("USt")});
    o.moneyAccount = QStringLiteral("1200");
    o.defaultIncomeAccount = QStringLiteral("8400");
    o.defaultExpenseAccount = QStringLiteral("4930");
    o.fileName = QStringLiteral("shop.csv");
    o.fiscalYear = 2026;
    o.today = QStringLiteral("2026-06-15");
    o.createdAt = QStringLiteral("2026-06-15T10:00:00.000");
    return o;
}

// The copy lives inside dir, so dir has to outlive every connection to it.
QString freshCopy(QTemporaryDir& dir) { return copyBenchDatabase(g_master, dir.path()); }

// Times the whole path from bytes to stored rows. Each iteration starts from a new copy of the
// master, so no import meets the rows of an earlier one; copying and opening happen while the
// clock is paused.
void BM_MassImport(benchmark::State& state) {
    const QByteArray bytes = csvFile(g_rows);
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before db, so it is destroyed after it: the database closes before its folder
        // is removed.
        QTemporaryDir dir;
        DatabaseHelper db(freshCopy(dir));
        db.database();
        state.ResumeTiming();
        const auto table = csv::readCsvTable(csv::decodeCsvBytes(bytes), true, std::nullopt);
        const auto plan = dataexchange::planCsvImport(table->rows, importOptions());
        const int stored = db.importJournalEntries(plan.entries);
        benchmark::DoNotOptimize(stored);
    }
}

// The same rows as plain SQLiteCpp: prepared once, numbers counted in memory, one transaction.
void BM_RawInserts(benchmark::State& state) {
    // Reading and planning stay outside the loop, so this side times the inserts alone, while
    // BM_MassImport also pays for decoding and planning. The ratio of the two covers that extra
    // work.
    const QByteArray bytes = csvFile(g_rows);
    const auto table = csv::readCsvTable(csv::decodeCsvBytes(bytes), true, std::nullopt);
    const auto plan = dataexchange::planCsvImport(table->rows, importOptions());
    const SystemClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString root = freshCopy(dir);
        SQLite::Database db(utf8(benchDatabaseFile(root)), SQLite::OPEN_READWRITE);
        // SQLite keeps foreign key enforcement per connection and ignores a change to it inside a
        // transaction, so this has to run before BEGIN.
        db.exec("PRAGMA foreign_keys = ON");
        db.exec("PRAGMA journal_mode = WAL");
        state.ResumeTiming();
        // Takes the write lock at once, and the single COMMIT at the end spares a commit for every
        // row.
        db.exec("BEGIN IMMEDIATE");
        std::map<int, qint64> highest;
        SQLite::Statement numbers(db, "SELECT doc_number FROM journal_entries WHERE doc_number LIKE ?");
        SQLite::Statement insert(db, kRawBookingInsert);
        SQLite::Statement audit(db,
                                "INSERT INTO audit_log (timestamp, table_name, record_id, "
                                "action, details, entry_hash) VALUES (?, ?, ?, ?, ?, ?)");
        for (const JournalEntry& source : plan.entries) {
            const int year = source.bookingDate.left(4).toInt();
            const QString prefix = QStringLiteral("BU-%1-").arg(year);
            // The first row of a year looks up the highest number already stored; later rows count
            // on in the map. The generated bookings end in 2025 and the imported rows are dated
            // 2026, so they do not raise the starting number.
            auto it = highest.find(year);
            if (it == highest.end()) {
                qint64 h = 0;
                numbers.bind(1, utf8(prefix + QLatin1Char('%')));
                while (numbers.executeStep()) {
                    const QString text = QString::fromUtf8(numbers.getColumn(0).getText());
                    // Compared as numbers, because as text "10000" sorts before "9999". For
                    // "BU-2026-0042" the part after the prefix gives 42; a tail that is no number
                    // gives 0 and changes nothing.
                    h = std::max(h, text.mid(prefix.size()).toLongLong());
                }
                // A statement must be reset before it can be bound again for another year.
                numbers.reset();
                it = highest.emplace(year, h).first;
            }
            // The increment is written back into the map, so 0 gives 0001 and the next row 0002.
            // The padding sets a minimum width and cuts nothing: the ten-thousandth row gets
            // 10000.
            const QString docNumber =
                prefix + QString::number(++it->second).rightJustified(4, QLatin1Char('0'));
            bindRawBooking(insert, docNumber, source, source.createdAt);
            insert.exec();
            insert.reset();
            const QString timestamp = clock.timestamp();
            // Read before the audit insert runs, since that insert replaces the connection's last
            // row id with its own.
            const QString recordId = QString::number(db.getLastInsertRowid());
            const QString details =
                bookingAuditDetails(docNumber, source.debitAccount, source.creditAccount,
                                    source.grossAmount, source.description);
            audit.bind(1, utf8(timestamp));
            audit.bind(2, "journal_entries");
            audit.bind(3, utf8(recordId));
            audit.bind(4, "INSERT");
            audit.bind(5, utf8(details));
            // The digest must cover the same timestamp, record id and details that are bound
            // above, which is why these are computed once and reused.
            audit.bind(6, rawAuditHash(timestamp, QStringLiteral("journal_entries"), recordId,
                                       QStringLiteral("INSERT"), details));
            audit.exec();
            audit.reset();
        }
        db.exec("COMMIT");
    }
}

// The statement text and the invoices are built once, outside the loop, so the time covers
// readBankStatement alone.
void BM_BankStatement10kAgainst1000Invoices(benchmark::State& state) {
    std::vector<InvoiceRecord> open;
    // Numbers run from RE-2026-0001 to RE-2026-1000 with gross amounts from 100 to 1099; every
    // fourth is an incoming invoice.
    for (int i = 0; i < 1000; ++i) {
        InvoiceRecord inv;
        inv.id = i + 1;
        inv.docType = i % 4 == 0 ? QStringLiteral("INCOMING_INVOICE") : QStringLiteral("INVOICE");
        inv.invoiceNumber = QStringLiteral("RE-2026-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        inv.grossAmount = 100.0 + i;
        open.push_back(inv);
    }
    QString text = QStringLiteral("Buchungstag;Valuta;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;Betrag\n");
    // Every seventh row quotes an invoice number, and odd rows are credits, even rows debits. Row
    // 7 quotes RE-2026-0008 with 107.00, exactly that invoice's gross; row 14 quotes RE-2026-0015
    // but carries -34.00, so number and amount do not always agree.
    for (int i = 0; i < 10000; ++i) {
        text += QStringLiteral("%1.%2.2026;%1.%2.2026;Kunde %3;Gutschrift;Zahlung %4;%5\n")
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(i)
                    .arg(i % 7 == 0 ? QStringLiteral("RE-2026-%1").arg(i % 1000 + 1, 4, 10, QLatin1Char('0'))
                                    : QStringLiteral("Bestellung"))
                    .arg(money::commaAmount(i % 2 ? 100.0 + i % 1500 : -(20.0 + i % 300)));
    }
    bank::StatementOptions options;
    options.fiscalYear = 2026;
    options.today = QStringLiteral("2026-06-15");
    for (auto _ : state) {
        const auto result = bank::readBankStatement(text, options, open);
        benchmark::DoNotOptimize(result.rows.size());
    }
}

}  // namespace
}  // namespace kassolto::bench

int main(int argc, char** argv) {
    using namespace kassolto::bench;
    QCoreApplication app(argc, argv);
    std::vector<char*> rest;
    // The bench's own flags are taken out here and the remainder, program name included, goes to
    // Google Benchmark. A value that is not a number becomes 0.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) {
            g_rows = std::atoi(argv[i] + 7);
        } else if (std::strncmp(argv[i], "--bookings=", 11) == 0) {
            g_bookings = std::atoi(argv[i] + 11);
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Must stay alive until the benchmarks have run: g_master holds just the path, and the folder
    // is deleted with this object.
    QTemporaryDir master;
    g_master = master.path();
    std::printf("building the %d-booking database...\n", g_bookings);
    buildBenchDatabase(g_master, g_bookings);
    // One iteration is enough, as it already handles all rows and needs its own database copy.
    benchmark::RegisterBenchmark("BM_MassImport", BM_MassImport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RawInserts", BM_RawInserts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BankStatement10kAgainst1000Invoices", BM_BankStatement10kAgainst1000Invoices)
        ->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    CollectingReporter reporter("");  // single runs only
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // If a filter leaves out either benchmark, the ratio is empty and no line appears.
    printRatio("mass import / raw", reporter.ratio("BM_MassImport", "BM_RawInserts"), 3.0);
    benchmark::Shutdown();
    return 0;
}
