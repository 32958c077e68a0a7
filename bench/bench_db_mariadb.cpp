// DB_SELECT of a large result from the MariaDB server into the in-memory
// result, against a bare Connector/C loop on the same table: the layer's own
// cost is what the ratio shows. Needs the server of scripts/test-services.sh (NOTELLA_TEST_MYSQL_*).

#include "benchutil.h"
#include "mariadbprovider.h"
#include "tivra.h"

#include <malloc.h>
#include <mysql.h>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>
#include <string>
#include <vector>

namespace
{

constexpr int kRows = 10000;
constexpr int kColumns = 12;
// The column list must match kColumns and the names c0 to c11 made in prepare(). Sorting by id
// gives both cases the same rows in the same order.
const char kSelect[] = "SELECT c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11 FROM letters ORDER BY id";

struct Setup {
    QString error;
    QString host, user, password, database;
    unsigned port = 0;

    // The database may be empty, which is needed for connecting before it exists and for dropping
    // it. The last three values are filled in by a single call, so a percent sign in the password
    // is not taken for a placeholder.
    QString connectionString(const QString &db) const
    {
        return QStringLiteral(
                   "DRIVER={MySQL ODBC 5.1 Driver};SERVER=%1,%2;DATABASE=%3;User ID=%4;Password=%5")
            .arg(host)
            .arg(port)
            .arg(db, user, password);
    }
};

// Text of 20 to 40 characters, now and then with umlauts, as letters hold.
QString sampleText(QRandomGenerator &rng)
{
    static const QString words[] = {
        QStringLiteral("Sehr"),    QStringLiteral("geehrte"),  QStringLiteral("Frau"),
        QStringLiteral("Müller"),  QStringLiteral("Straße"),   QStringLiteral("Köln"),
        QStringLiteral("Angebot"), QStringLiteral("Rechnung"), QStringLiteral("Grüße"),
        QStringLiteral("vom"),     QStringLiteral("12.03."),   QStringLiteral("Nr.")};
    // bounded(21) gives 0 to 20, so the target is 20 to 40 characters. Words are added until it is
    // reached and the text is then cut to exactly that length. The words contain no quotes or
    // backslashes, which lets prepare() put them into SQL unescaped.
    const int target = 20 + int(rng.bounded(21));
    QString s;
    while (s.size() < target) {
        if (!s.isEmpty())
            s += u' ';
        s += words[rng.bounded(int(std::size(words)))];
    }
    return s.left(target);
}

Setup prepare()
{
    Setup s;
    s.host = qEnvironmentVariable("NOTELLA_TEST_MYSQL_HOST");
    s.port = qEnvironmentVariable("NOTELLA_TEST_MYSQL_PORT").toUInt();
    s.user = qEnvironmentVariable("NOTELLA_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("NOTELLA_TEST_MYSQL_PASSWORD");
    // An unset or unreadable port becomes 0 and counts as missing. The password may be empty.
    if (s.host.isEmpty() || s.port == 0 || s.user.isEmpty()) {
        s.error = QStringLiteral("NOTELLA_TEST_MYSQL_* not set (scripts/test-services.sh)");
        return s;
    }
    // The process number keeps two runs at the same time from dropping each other's database. The
    // name is set before anything can fail, so dropDatabase() can also remove a half-filled one.
    s.database = QStringLiteral("notella_bench_%1").arg(QCoreApplication::applicationPid());
    try {
        MariaDbProvider p;
        p.open(s.connectionString(QString()), QString(), QString());
        p.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(s.database));
        p.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(s.database));
        p.execute(QStringLiteral("USE %1").arg(s.database));
        // NOT NULL lets the reference loop convert the fields without testing for null pointers.
        // 64 characters are enough for the longest sample text of 40.
        QString create = QStringLiteral("CREATE TABLE letters (id INT PRIMARY KEY");
        for (int c = 0; c < kColumns; ++c)
            create += QStringLiteral(", c%1 VARCHAR(64) NOT NULL").arg(c);
        p.execute(create + u')');

        // The fixed seed makes the same texts in each run, so results from different days can be
        // compared.
        QRandomGenerator rng(4711);
        // kRows must be a multiple of this, or the last statement would insert rows beyond it.
        // 10,000 rows make 20 statements of 500 rows, far quicker than one statement per row.
        const int batch = 500;
        for (int first = 0; first < kRows; first += batch) {
            QString insert = QStringLiteral("INSERT INTO letters VALUES ");
            for (int r = first; r < first + batch; ++r) {
                if (r > first)
                    insert += u',';
                insert += u'(' + QString::number(r);
                for (int c = 0; c < kColumns; ++c)
                    insert += QStringLiteral(",\"") + sampleText(rng) + u'"';
                insert += u')';
            }
            p.execute(insert);
        }
    } catch (const ProviderException &e) {
        s.error = e.error().description;
    }
    return s;
}

Setup &setup()
{
    // Runs prepare() on the first call only. The cases call it ahead of their timing loops, so
    // filling the table is not measured.
    static Setup s = prepare();
    return s;
}

void selectThroughProvider(benchmark::State &state)
{
    const Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    // The whole layer: TTivra::DB_SELECT into its in-memory result as text.
    TTivra t;
    t.SetDBType(db_MYSQL);
    t.SetDBDataSource(s.host + u',' + QString::number(s.port));
    t.SetDBInitialDB(s.database);
    t.SetDBUsername(s.user);
    t.SetDBPassword(s.password);
    if (!t.CreateDBConnection()) {
        state.SkipWithError(t.DBConnection()->LastError.msg.toStdString().c_str());
        return;
    }
    const QString sql = QString::fromLatin1(kSelect);
    for (auto _ : state) {
        // The check also guards the next line, which reads the last row.
        if (!t.DB_SELECT(sql) || t.Recordset.Rows() != kRows || t.Recordset.Columns.size() != kColumns) {
            state.SkipWithError("unexpected result size");
            return;
        }
        // Using a value of the last row keeps the compiler from treating the result as unneeded.
        benchmark::DoNotOptimize(t.Recordset.GetValue(kRows - 1, QStringLiteral("c11")));
    }
}

void selectReference(benchmark::State &state)
{
    const Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    MYSQL *m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = s.host.toUtf8(), user = s.user.toUtf8(), pw = s.password.toUtf8(),
                     db = s.database.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), pw.constData(), db.constData(), s.port,
                            nullptr, 0)) {
        state.SkipWithError(mysql_error(m));
        mysql_close(m);
        return;
    }
    for (auto _ : state) {
        // The length excludes the terminating null character, which sizeof counts.
        if (mysql_real_query(m, kSelect, sizeof(kSelect) - 1) != 0) {
            state.SkipWithError(mysql_error(m));
            break;
        }
        // Rows come from the server one by one while they are fetched, so the client library keeps
        // no second copy of the result. They must be read to the end before the connection can
        // take the next query.
        MYSQL_RES *res = mysql_use_result(m);
        const unsigned n = mysql_num_fields(res);
        // The reference also turns each field into a QString and keeps the whole result. Otherwise
        // the ratio would show the cost of the conversion too, not just that of the layer.
        std::vector<std::vector<QString>> rows;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            // The lengths belong to the current row only and must be asked for again after each
            // fetch.
            const unsigned long *lengths = mysql_fetch_lengths(res);
            std::vector<QString> &out = rows.emplace_back();
            out.reserve(n);
            for (unsigned i = 0; i < n; ++i)
                out.push_back(QString::fromUtf8(row[i], qsizetype(lengths[i])));
        }
        mysql_free_result(res);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != std::size_t(kRows)) {
            // Leaves the loop rather than the function, so that the connection is still closed
            // below.
            state.SkipWithError("unexpected result size");
            break;
        }
    }
    mysql_close(m);
}

void dropDatabase()
{
    const Setup &s = setup();
    // The name is empty if the server's settings were missing; nothing was created then.
    if (s.database.isEmpty())
        return;
    try {
        MariaDbProvider p;
        p.open(s.connectionString(QString()), QString(), QString());
        p.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(s.database));
    } catch (const ProviderException &) {
        // A leftover database in the throwaway server does no harm.
    }
}

} // namespace

BENCHMARK(selectThroughProvider)->Name("DB_SELECT_mariadb")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(selectReference)
    ->Name("DB_SELECT_mariadb/reference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char **argv)
{
    // glibc moves its thresholds after large frees, so whichever case runs first
    // would decide how fast the other one gets its memory: fixed thresholds
    // make both cases pay alike.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    // Blocks below 4 MB now come from the heap, and up to 64 MB of free memory at its top stays
    // with the process between rounds. Both calls must come before the first case allocates
    // anything.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    const int rc = benchutil::runAndPrint(argc, argv);
    // Runs after both cases, as they share the one database.
    dropDatabase();
    return rc;
}
