// The recipient address book with 20,000 recipients: opening the window until
// the filled list is painted (target: under 300 ms).

#include "benchutil.h"
#include "recipientbook.h"
#include "schema.h"
#include "sqlquote.h"
#include "tivra.h"
#include "tivralistview.h"

#include <cstdio>
#include <QApplication>
#include <QTemporaryDir>

namespace
{

using namespace notella;

// The directory is created on the first call and lives until the program exits. It therefore
// outlasts the connection, which main closes while the data file still exists.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Returns false when the connection or an insert fails; main then leaves the database pointer
// null. The rows go in under one transaction, so the fill does not pay for 20,000 separate
// commits.
bool makeRecipients(TTivra &t, int count)
{
    if (!t.CreateDBConnection(db_MSAccess, folder().filePath(QStringLiteral("data.zvd")), {}, {}, {}, false,
                              true, QStringLiteral("kiwo"), false))
        return false;
    for (const QString &sql : currentSchemaStatements())
        t.DB_Command(sql);
    const auto q = [](const QString &v) { return SqlQuote::literal(v, db_MSAccess); };
    t.DB_Command(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i) {
        // Row 3 has an empty firma (3 % 3 is 0) and the salutation "Frau"; row 4 has "Firma 4
        // GmbH" and "Herrn". Firm names repeat after 1500 rows, so row 1501 is "Firma 1 GmbH"
        // again, while the running number keeps the names distinct.
        const QString values =
            QStringList{q(i % 3 ? QStringLiteral("Firma %1 GmbH").arg(i % 1500) : QString()),
                        q(i % 2 ? QStringLiteral("Frau") : QStringLiteral("Herrn")),
                        q(QStringLiteral("Erika Müller-Lüdenscheidt %1").arg(i)),
                        q(QStringLiteral("Einkauf")),
                        q(QStringLiteral("Hauptstraße %1").arg(1 + i % 200)),
                        q(QStringLiteral("%1 Musterstadt").arg(10000 + i % 89999)),
                        q(QStringLiteral("0123 %1").arg(i)),
                        q(QStringLiteral("0123 %1-9").arg(i))}
                .join(u", ");
        if (!t.DB_INSERT(
                QStringLiteral("INSERT INTO empfaenger (firma, anrede, name, zusatz, strasse, ort, fon, fax) "
                               "VALUES(%1)")
                    .arg(values)))
            return false;
    }
    return t.DB_Command(QStringLiteral("COMMIT"));
}

TTivra *database = nullptr;

void ADDRESSBOOK_open_recipients_20k(benchmark::State &state)
{
    // Stays null unless makeRecipients filled the table completely, so a partial list is never
    // timed.
    if (!database) {
        state.SkipWithError("no data file");
        return;
    }
    RecipientBook book;
    AddressBookEnvironment env;
    env.tivra = database;
    env.programFolder = folder().path() + u'/';
    book.setEnvironment(env);
    for (auto _ : state) {
        book.show();
        // repaint() paints at once, whereas update() would only queue the painting and leave it
        // outside the measured time.
        book.list()->viewport()->repaint();
        if (book.list()->topLevelItemCount() != 20000)
            state.SkipWithError("the list is not complete");
        // Hiding the window and handling the events this causes are not timed. The next round then
        // starts from a hidden window again.
        state.PauseTiming();
        book.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTivra t;
    if (makeRecipients(t, 20000))
        database = &t;
    else
        std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
    benchmark::RegisterBenchmark("ADDRESSBOOK_open_recipients_20k", ADDRESSBOOK_open_recipients_20k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    const int rc = benchutil::runAndPrint(argc, argv);
    database = nullptr;
    t.FreeDBConnection();
    return rc;
}
