// CSV_IMPORT_10000: importing a CSV file of 10,000 contacts into a recipient
// table that already holds 10,000, half of the file being duplicates of them.
// Each run starts from a fresh copy of the prepared data file.

#include "benchutil.h"
#include "contactimport.h"
#include "schema.h"
#include "sqlcipherprovider.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

constexpr int kStored = 10000;
const QString kPassword = QStringLiteral("kiwo");

struct Data {
    // Holds the base file, the CSV file and the working copy, and removes them at program exit.
    QTemporaryDir dir;
    // Empty as long as the preparation succeeded; otherwise the case is skipped with this text.
    QString error;
    QString baseFile() const { return dir.filePath(QStringLiteral("base.zvd")); }
    QString csvFile() const { return dir.filePath(QStringLiteral("kontakte.csv")); }
};

QString street(int i)
{
    return QStringLiteral("Hauptstraße %1").arg(i);
}

Data &data()
{
    static Data d;
    static bool made = false;
    if (made)
        return d;
    // Set before the work starts, so a failed preparation is not tried again; the error stays in
    // the returned object.
    made = true;
    SqlCipherProvider::createDatabase(d.baseFile(), kPassword);
    TTivra t;
    if (!t.CreateDBConnection(db_MSAccess, d.baseFile(), {}, {}, {}, false, false, kPassword, false)) {
        d.error = QStringLiteral("cannot open the data file");
        return d;
    }
    for (const QString &sql : notella::currentSchemaStatements())
        t.DB_Command(sql);
    t.DB_Command(QStringLiteral("BEGIN"));
    for (int i = 0; i < kStored; ++i)
        t.DB_Command(
            QStringLiteral("INSERT INTO empfaenger (firma, anrede, name, strasse, zusatz, ort, fon, fax) "
                           "VALUES (\"Firma %1\", \"Herr\", \"Kunde %1\", \"%2\", \"\", \"12345 Stadt\", "
                           "\"0611 %1\", \"\")")
                .arg(i)
                .arg(street(i)));
    t.DB_Command(QStringLiteral("COMMIT"));
    // The connection is closed before the cases copy the file by its name, so that they copy a
    // file nobody is writing to.
    t.FreeDBConnection();

    // Every other line repeats a stored recipient (same name and street).
    QFile csv(d.csvFile());
    if (!csv.open(QIODevice::WriteOnly)) {
        d.error = QStringLiteral("cannot write the CSV file");
        return d;
    }
    QString text;
    for (int i = 0; i < 10000; ++i) {
        const int n = i % 2 == 0 ? i : kStored + i;
        text +=
            QStringLiteral("Firma %1;Frau;Kunde %1;%2;;54321 Ort;0611 %1;0611 9\r\n").arg(n).arg(street(n));
    }
    csv.write(text.toUtf8());
    return d;
}

void csvImport(benchmark::State &state)
{
    Data &d = data();
    if (!d.error.isEmpty()) {
        state.SkipWithError(d.error.toStdString().c_str());
        return;
    }
    const QString file = d.dir.filePath(QStringLiteral("run.zvd"));
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite an existing file, so the last copy has to go first.
        // Without a fresh one, the second round would meet the contacts that the first had
        // imported.
        QFile::remove(file);
        QFile::copy(d.baseFile(), file);
        TTivra t;
        t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, kPassword, false);
        state.ResumeTiming();
        const notella::CsvImportResult r = notella::importCsvFile(d.csvFile(), t);
        // A wrong count would mean that duplicates were stored or new contacts dropped, and the
        // time would be worthless.
        if (r.count != 5000) {
            state.SkipWithError("unexpected number of imported contacts");
            return;
        }
    }
}

} // namespace

BENCHMARK(csvImport)->Name("CSV_IMPORT_10000")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchutil::runAndPrint(argc, argv);
}
