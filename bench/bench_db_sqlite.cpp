// DB_SELECT of 10,000 rows of 12 text columns from the encrypted data file,
// against the raw SQLite C API reading the same rows from the same file.

#include "benchutil.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace
{
// Both benchmarks check their result against this count. The last-cell read in DB_SELECT_sqlcipher
// names c11 literally, which is ColumnCount - 1, so the two must change together.
constexpr int RowCount = 10000;
constexpr int ColumnCount = 12;
const QString password = QStringLiteral("kiwo");
// makeData fills both of these before any benchmark runs, so the two readers get the same file and
// the same SQL text.
QString dataFile;
QString selectSql;

void makeData()
{
    // Static, so the folder lives until the program ends. A plain local would delete the data file
    // on return, before a benchmark opens it.
    static QTemporaryDir dir;
    dataFile = dir.filePath(QStringLiteral("bench.zvd"));
    SqlCipherProvider::createDatabase(dataFile, password);
    TTivra t;
    t.CreateDBConnection(db_MSAccess, dataFile, {}, {}, {}, false, false, password, false);
    QStringList columns, defs;
    for (int c = 0; c < ColumnCount; ++c) {
        columns << QStringLiteral("c%1").arg(c);
        defs << QStringLiteral("[c%1] text").arg(c);
    }
    t.DB_Command(QStringLiteral("CREATE TABLE t (%1)").arg(defs.join(u", ")));
    // One transaction spans all the inserts. Without it SQLite would commit each of the 10,000
    // rows on its own.
    t.DB_Command(QStringLiteral("BEGIN"));
    for (int r = 0; r < RowCount; ++r) {
        // Row 3, column 2 becomes "Wert 3 in Spalte 2 – Straße"; the dash and the ß make both
        // readers decode multi-byte UTF-8.
        QStringList values;
        for (int c = 0; c < ColumnCount; ++c)
            values << SqlQuote::literal(QStringLiteral("Wert %1 in Spalte %2 – Straße").arg(r).arg(c),
                                        db_MSAccess);
        t.DB_INSERT(
            QStringLiteral("INSERT INTO t (%1) VALUES(%2)").arg(columns.join(u", "), values.join(u", ")));
    }
    t.DB_Command(QStringLiteral("COMMIT"));
    selectSql = QStringLiteral("SELECT %1 FROM t").arg(columns.join(u", "));
}

void DB_SELECT_sqlcipher(benchmark::State &state)
{
    TTivra t;
    // Connecting happens ahead of the loop, so opening and keying the file are not timed.
    if (!t.CreateDBConnection(db_MSAccess, dataFile, {}, {}, {}, false, false, password, false)) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        if (!t.DB_SELECT(selectSql) || t.Recordset.Rows() != RowCount)
            state.SkipWithError("select failed");
        benchmark::DoNotOptimize(t.Recordset.GetValue(RowCount - 1, QStringLiteral("c11")));
    }
}

void DB_SELECT_sqlcipher_reference(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(dataFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // SQLCipher needs the key before the first statement touches the file.
    SqlCipherProvider::applyKey(db, password.toUtf8(), SqlCipherProvider::CipherPageSize);
    const QByteArray sql = selectSql.toUtf8();
    for (auto _ : state) {
        std::vector<std::vector<QString>> rows;
        sqlite3_stmt *stmt = nullptr;
        // Prepared anew in each round, because DB_SELECT is also handed plain SQL text every time.
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<QString> row;
            row.reserve(ColumnCount);
            // SQLite's text pointer is valid only until the next step or finalize, so each value
            // is copied into a QString at once.
            for (int c = 0; c < ColumnCount; ++c)
                row.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                sqlite3_column_bytes(stmt, c)));
            rows.push_back(std::move(row));
        }
        // An open statement would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(stmt);
        if (rows.size() != RowCount)
            state.SkipWithError("reference read failed");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before runAndPrint, since the benchmark functions read the file path and SQL it
    // sets.
    makeData();
    benchmark::RegisterBenchmark("DB_SELECT_sqlcipher", DB_SELECT_sqlcipher)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DB_SELECT_sqlcipher/reference", DB_SELECT_sqlcipher_reference)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    return benchutil::runAndPrint(argc, argv);
}
