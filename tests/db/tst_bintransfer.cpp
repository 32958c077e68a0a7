// Binary column values between the database and streams or files, with the
// progress steps of the transfer window.

#include "bintransfer.h"
#include "fakedialogs.h"
#include "sqlcipherprovider.h"
#include "tivra.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace
{
struct ProgressLog {
    QStringList events;
    QList<int> positions;
    QStringList texts;
    int opened = 0;
    int released = 0;
};

// Records what a transfer shows; the bar stops at its maximum as the window's does.
class RecordingProgress : public TTivraProgress
{
public:
    explicit RecordingProgress(ProgressLog *log) : m_log(log) {}
    ~RecordingProgress() override { ++m_log->released; }
    void Oeffne(int AMax, const QString &ACaption, const QString &AText) override
    {
        ++m_log->opened;
        m_max = AMax;
        m_log->events << QStringLiteral("Oeffne %1 %2 / %3").arg(AMax).arg(ACaption, AText);
    }
    void SetPosition(int APos, const QString &AStatusText) override { show(APos, AStatusText); }
    void Step(int AStepCount, const QString &AStatusText) override
    {
        show(std::min(m_pos + AStepCount, m_max), AStatusText);
    }
    void Schliesse() override { m_log->events << QStringLiteral("Schliesse"); }

private:
    void show(int pos, const QString &text)
    {
        m_pos = pos;
        m_log->positions << pos;
        m_log->texts << text;
    }
    ProgressLog *m_log;
    int m_max = 0;
    int m_pos = 0;
};

// A buffer that remembers the size of every write.
class PieceBuffer : public QBuffer
{
public:
    QList<qint64> pieces;

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        pieces << len;
        return QBuffer::writeData(data, len);
    }
};

QByteArray payload(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xff);
    return b;
}
} // namespace

class TestBinTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    const QString m_password = QStringLiteral("kiwo");
    TTivra m_tivra;
    ProgressLog m_log;

    // The stored value of a row as the database holds it; "<NULL>" for NULL.
    QByteArray stored(int id)
    {
        SqlCipherProvider db;
        db.openFile(m_file, m_password);
        const auto rs = db.query(QStringLiteral("SELECT bild FROM bilder WHERE id=%1").arg(id));
        if (rs->rowCount() != 1)
            return "<no row>";
        return rs->rows()[0][0].isNull() ? QByteArray("<NULL>") : rs->rows()[0][0].toByteArray();
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { SetTivraProgressFactory({}); }

    void readsInPiecesWithProgress();
    void readEdgeCases();
    void readFailuresAndFiles();
    void writesTheSelectedRow();
    void writeEdgeCasesAndErrors();
};

void TestBinTransfer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("bin.zvd"));
    SqlCipherProvider::createDatabase(m_file, m_password);
    QVERIFY(m_tivra.CreateDBConnection(db_MSAccess, m_file, {}, {}, {}, false, false, m_password, false));
    QVERIFY(m_tivra.DB_Command(QStringLiteral("CREATE TABLE bilder ([id] AUTOINCREMENT, [bild] LONGBINARY, "
                                              "[kurz] VARBINARY(50), [name] TEXT, "
                                              "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));

    SqlCipherProvider db;
    db.openFile(m_file, m_password);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.handle(),
                                "INSERT INTO bilder (id, bild, kurz, name) VALUES (?, ?, ?, 'x')", -1, &stmt,
                                nullptr),
             SQLITE_OK);
    const QByteArray big = payload(2500);
    // 1: 2500 bytes, 2: an empty value, 3: NULL, 4: a short value in the other binary type.
    for (int id = 1; id <= 4; ++id) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        sqlite3_bind_int(stmt, 1, id);
        if (id == 1)
            sqlite3_bind_blob(stmt, 2, big.constData(), int(big.size()), SQLITE_STATIC);
        else if (id == 2)
            sqlite3_bind_zeroblob(stmt, 2, 0);
        if (id == 4)
            sqlite3_bind_blob(stmt, 3, "abc", 3, SQLITE_STATIC);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    }
    sqlite3_finalize(stmt);
}

void TestBinTransfer::init()
{
    m_log = {};
    SetTivraProgressFactory([this] { return std::make_unique<RecordingProgress>(&m_log); });
    m_tivra.DBConnection()->SetShowMSG(false);
    m_tivra.DBConnection()->ClearLastError();
}

void TestBinTransfer::readsInPiecesWithProgress()
{
    PieceBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(DB_GetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=1"), QStringLiteral("BILD"),
                      out));
    QCOMPARE(out.data(), payload(2500));
    QCOMPARE(out.pieces, (QList<qint64>{1024, 1024, 452}));
    QCOMPARE(m_log.positions, (QList<int>{0, 41, 82, 100, 101}));
    QCOMPARE(m_log.texts, (QStringList{QStringLiteral("Suche die Binär-Daten in der Datenbank."),
                                       QStringLiteral("Lade Binär-Daten aus der Datenbank. 41% Fertig"),
                                       QStringLiteral("Lade Binär-Daten aus der Datenbank. 82% Fertig"),
                                       QStringLiteral("Lade Binär-Daten aus der Datenbank. 100% Fertig"),
                                       QStringLiteral("Binär Daten werden bearbeitet.")}));
    QCOMPARE(m_log.events,
             (QStringList{QStringLiteral("Oeffne 101 Lade Binär-Daten / Lade Binär-Daten aus der "
                                         "Datenbank."),
                          QStringLiteral("Schliesse")}));
    QCOMPARE(m_log.released, 1);
    QVERIFY(m_tivra.DBConnection()->LastError.isEmpty());

    // The transfer replaced the live recordset; the in-memory result stays.
    QVERIFY(m_tivra.DB_SELECT(QStringLiteral("SELECT name FROM bilder")));
    QVERIFY(DB_GetBin(m_tivra, QStringLiteral("SELECT kurz FROM bilder WHERE id=4"), QStringLiteral("kurz"),
                      out));
    QCOMPARE(m_tivra.Recordset.Rows(), 4);
    QCOMPARE(m_tivra.DBConnection()->TivraRecordset->GetColumns(), QStringList{QStringLiteral("kurz")});
    QVERIFY(out.data().startsWith("abc")); // written from position 0
}

void TestBinTransfer::readEdgeCases()
{
    notella::FakeDialogs fake;
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(DB_GetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=2"), QStringLiteral("bild"),
                      out));
    QCOMPARE(out.data(), QByteArray());
    QCOMPARE(m_log.positions, (QList<int>{0, 101}));

    // A column of another type: nothing written, nothing reported.
    QVERIFY(!DB_GetBin(m_tivra, QStringLiteral("SELECT name FROM bilder WHERE id=1"), QStringLiteral("name"),
                       out));
    QCOMPARE(out.data(), QByteArray());
    QVERIFY(m_tivra.DBConnection()->LastError.isEmpty());

    // NULL is a conversion error, shown when the connection shows messages.
    m_tivra.DBConnection()->SetShowMSG(true);
    QVERIFY(!DB_GetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=3"), QStringLiteral("bild"),
                       out));
    QCOMPARE(m_tivra.DBConnection()->LastError.code, ProviderResult::CastError);
    QCOMPARE(fake.messages().size(), 1);
    QCOMPARE(fake.messages()[0].message.caption, QStringLiteral("Cast Error (variant to type)"));
    QVERIFY(fake.messages()[0].message.text.endsWith(QStringLiteral(" (ERROR CODE: 9982)")));

    // No row, or no such column: a provider error in the record.
    m_tivra.DBConnection()->SetShowMSG(false);
    QVERIFY(!DB_GetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=99"), QStringLiteral("bild"),
                       out));
    QVERIFY(m_tivra.DBConnection()->LastError.code < 0);
    QVERIFY(!DB_GetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder"), QStringLiteral("foto"), out));
    QCOMPARE(m_tivra.DBConnection()->LastError.src, QStringLiteral("ADODB.Fields"));
    QCOMPARE(out.data(), QByteArray());
    QCOMPARE(m_log.opened, m_log.released); // every window went again
}

void TestBinTransfer::readFailuresAndFiles()
{
    // An error while opening the SELECT reaches the caller; the window still goes.
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY_THROWS_EXCEPTION(
        ProviderException,
        DB_GetBin(m_tivra, QStringLiteral("SELECT nichtda FROM bilder"), QStringLiteral("nichtda"), out));
    QCOMPARE(m_log.events.last(), QStringLiteral("Schliesse"));
    QCOMPARE(m_log.released, 1);

    const QString target = m_dir.filePath(QStringLiteral("bild.bin"));
    QVERIFY(DB_GetBin_to_File(m_tivra, target, QStringLiteral("SELECT bild FROM bilder WHERE id=1"),
                              QStringLiteral("bild")));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), payload(2500));
    f.close();

    // On a closed connection the file is created (emptied) and nothing else happens.
    TTivra closed;
    m_log = {};
    QVERIFY(!DB_GetBin_to_File(closed, target, QStringLiteral("SELECT bild FROM bilder WHERE id=1"),
                               QStringLiteral("bild")));
    QCOMPARE(QFileInfo(target).size(), 0);
    QCOMPARE(m_log.opened, 0);
    // The stream variant goes to the provider, whose error reaches the caller.
    QVERIFY_THROWS_EXCEPTION(ProviderException, DB_GetBin(closed, QStringLiteral("SELECT bild FROM bilder"),
                                                          QStringLiteral("bild"), out));

    // A file that cannot be created is the caller's error before anything else.
    QVERIFY_THROWS_EXCEPTION(EFileError,
                             DB_GetBin_to_File(m_tivra, m_dir.filePath(QStringLiteral("no/dir/x.bin")),
                                               QStringLiteral("SELECT bild FROM bilder WHERE id=1"),
                                               QStringLiteral("bild")));
    QCOMPARE(m_log.opened, 1); // only the stream variant above opened a window
}

void TestBinTransfer::writesTheSelectedRow()
{
    QBuffer in;
    in.setData(payload(2500));
    QVERIFY(in.open(QIODevice::ReadOnly));
    in.seek(700); // the whole stream is written, from position 0
    // The SELECT names the row without its key, and it is the first row that changes.
    QVERIFY(DB_SetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id >= 2 ORDER BY id DESC"),
                      QStringLiteral("bild"), in));
    QCOMPARE(stored(4), payload(2500));
    QCOMPARE(stored(3), QByteArray("<NULL>"));
    QCOMPARE(stored(2), QByteArray());
    QCOMPARE(stored(1), payload(2500));
    QCOMPARE(m_log.positions, (QList<int>{0, 41, 82, 101, 101}));
    QCOMPARE(m_log.texts, (QStringList{QStringLiteral("Speichere Binär-Daten in die Datenbank. 0% Fertig"),
                                       QStringLiteral("Speichere Binär-Daten in die Datenbank. 41% Fertig"),
                                       QStringLiteral("Speichere Binär-Daten in die Datenbank. 82% Fertig"),
                                       QStringLiteral("Binär Daten werden bearbeitet."),
                                       QStringLiteral("Update - Tabelle")}));
    QCOMPARE(m_log.events.first(),
             QStringLiteral("Oeffne 101 Speichere Binär-Daten / Speichere Binär-Daten in die Datenbank."));
    QCOMPARE(m_log.released, 1);

    // A table name given another name in FROM, and the file variant.
    const QString source = m_dir.filePath(QStringLiteral("quelle.bin"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Unterschrift\0mit Null", 21);
    f.close();
    QVERIFY(DB_SetFile_to_Bin(m_tivra, source, QStringLiteral("SELECT b.bild FROM bilder AS b WHERE b.id=3"),
                              QStringLiteral("bild")));
    QCOMPARE(stored(3), QByteArray("Unterschrift\0mit Null", 21));

    // An empty stream stores an empty value, not NULL.
    QBuffer empty;
    QVERIFY(empty.open(QIODevice::ReadOnly));
    QVERIFY(DB_SetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=4"), QStringLiteral("bild"),
                      empty));
    QCOMPARE(stored(4), QByteArray());

    // Read back through the layer.
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(DB_GetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=3"), QStringLiteral("bild"),
                      out));
    QCOMPARE(out.data(), QByteArray("Unterschrift\0mit Null", 21));
}

void TestBinTransfer::writeEdgeCasesAndErrors()
{
    QBuffer in;
    in.setData("neu");
    QVERIFY(in.open(QIODevice::ReadOnly));

    // A column of another type takes nothing; the caller learns why.
    QVERIFY(!DB_SetBin(m_tivra, QStringLiteral("SELECT name FROM bilder WHERE id=1"), QStringLiteral("name"),
                       in));
    QCOMPARE(m_tivra.DBConnection()->LastError.code, ProviderResult::CastError);
    QVERIFY(m_tivra.DB_SELECT(QStringLiteral("SELECT name FROM bilder WHERE id=1")));
    QCOMPARE(m_tivra.Recordset.GetValue(0, QStringLiteral("name")), QStringLiteral("x"));

    // No row, or a column that comes from no table: provider errors, nothing written.
    QVERIFY(!DB_SetBin(m_tivra, QStringLiteral("SELECT bild FROM bilder WHERE id=99"), QStringLiteral("bild"),
                       in));
    QVERIFY(m_tivra.DBConnection()->LastError.code < 0);
    QVERIFY(!DB_SetBin(m_tivra, QStringLiteral("SELECT zeroblob(2) AS bild FROM bilder"),
                       QStringLiteral("bild"), in));
    QVERIFY(m_tivra.DBConnection()->LastError.code < 0);
    QCOMPARE(stored(1), payload(2500));

    // A file that cannot be opened raises its error before anything else happens.
    m_log = {};
    m_tivra.DBConnection()->LastError = {QStringLiteral("vorher"), QStringLiteral("Test"), 1};
    QVERIFY_THROWS_EXCEPTION(EFileError,
                             DB_SetFile_to_Bin(m_tivra, m_dir.filePath(QStringLiteral("fehlt.bin")),
                                               QStringLiteral("SELECT bild FROM bilder WHERE id=1"),
                                               QStringLiteral("bild")));
    QCOMPARE(m_log.opened, 0);
    QCOMPARE(m_tivra.DBConnection()->LastError.msg, QStringLiteral("vorher"));

    // On a closed connection the file is only opened.
    TTivra closed;
    const QString source = m_dir.filePath(QStringLiteral("da.bin"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(!DB_SetFile_to_Bin(closed, source, QStringLiteral("SELECT bild FROM bilder WHERE id=1"),
                               QStringLiteral("bild")));
    QCOMPARE(m_log.opened, 0);
}

QTEST_GUILESS_MAIN(TestBinTransfer)
#include "tst_bintransfer.moc"
