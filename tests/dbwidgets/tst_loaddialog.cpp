// The progress window of the binary transfers: layout, texts and positions,
// and that the layer's transfers show it and release it again.

#include "bintransfer.h"
#include "sqlcipherprovider.h"
#include "tivra.h"
#include "tivraloaddialog.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// A dialog that is merely hidden still counts here, because topLevelWidgets() also lists invisible
// windows. An empty result therefore means that the dialog object is gone, which is how the
// transfer test checks the release.
QList<TTivraLoadDialog *> openWindows()
{
    QList<TTivraLoadDialog *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TTivraLoadDialog *>(w))
            found << d;
    return found;
}

// Notes, at each write, what the progress window shows at that moment.
class WatchingBuffer : public QBuffer
{
public:
    // One entry per open dialog and write: visibility as 1 or 0, title, bar value and bar maximum.
    // A write with no dialog open adds nothing.
    QStringList seen;

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        // The state is noted before the bytes are passed on, so an entry shows the progress
        // reached before its own block.
        for (TTivraLoadDialog *d : openWindows())
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(d->isVisible())
                        .arg(d->windowTitle())
                        .arg(d->LadeStatus()->value())
                        .arg(d->LadeStatus()->maximum());
        return QBuffer::writeData(data, len);
    }
};
} // namespace

class TestLoadDialog : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void positionsAndTexts();
    void transfersShowAndReleaseIt();
};

// The dialog is built but not shown, so these values come from its constructor alone and not from
// Oeffne().
void TestLoadDialog::layout()
{
    TTivraLoadDialog d;
    QCOMPARE(d.objectName(), QStringLiteral("TTivraLoadDialog"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Lade / Speichere"));
    QCOMPARE(d.size(), QSize(432, 153));
    QVERIFY(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(d.windowType(), Qt::Tool);
    QCOMPARE(d.LadeStatus()->objectName(), QStringLiteral("LadeStatus"));
    QCOMPARE(d.LadeStatus()->geometry(), QRect(8, 24, 409, 17));
    QCOMPARE(d.Status()->objectName(), QStringLiteral("Status"));
    QCOMPARE(d.Status()->geometry(), QRect(8, 48, 409, 65));
    QVERIFY(d.Status()->wordWrap());
    const auto labels = d.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *l) {
        return l->text() == u"Lade / Speichere" && l->pos() == QPoint(8, 8);
    }));
    // Covers nested children too, so a widget added later without an object name or accessible
    // name fails here, and the message gives its class.
    for (const QWidget *w : d.findChildren<QWidget *>())
        QVERIFY2(!w->objectName().isEmpty() && !w->accessibleName().isEmpty(), w->metaObject()->className());
}

// The steps build on each other: the bar goes from 0 to 41, 82, 92 and 101, and the kept text is
// compared with what Oeffne() set.
void TestLoadDialog::positionsAndTexts()
{
    TTivraLoadDialog d;
    d.Oeffne(101, QStringLiteral("Lade Binär-Daten"), QStringLiteral("Lade Binär-Daten aus der Datenbank."));
    QVERIFY(d.isVisible());
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(d.windowTitle(), QStringLiteral("Lade Binär-Daten"));
    QCOMPARE(d.Status()->text(), QStringLiteral("Lade Binär-Daten aus der Datenbank."));
    QCOMPARE(d.LadeStatus()->value(), 0);
    QCOMPARE(d.LadeStatus()->maximum(), 101);

    d.SetPosition(41, QString()); // an empty text keeps the shown one
    QCOMPARE(d.LadeStatus()->value(), 41);
    QCOMPARE(d.Status()->text(), QStringLiteral("Lade Binär-Daten aus der Datenbank."));
    d.SetPosition(82, QStringLiteral("Lade Binär-Daten aus der Datenbank. 82% Fertig"));
    QCOMPARE(d.Status()->text(), QStringLiteral("Lade Binär-Daten aus der Datenbank. 82% Fertig"));
    // Step() is relative where SetPosition() is absolute: 82 + 10 = 92.
    d.Step(10, QString());
    QCOMPARE(d.LadeStatus()->value(), 92);
    d.Step(101, QStringLiteral("Update - Tabelle")); // the bar stops at its maximum
    // 92 + 101 would be 193. QProgressBar ignores a value outside its range, so without a limit in
    // the dialog the bar would stay at 92.
    QCOMPARE(d.LadeStatus()->value(), 101);
    QCOMPARE(d.Status()->text(), QStringLiteral("Update - Tabelle"));
    d.Schliesse();
    QVERIFY(!d.isVisible());

    // Opened again, it starts at 0 with the new maximum.
    d.Oeffne(50, QStringLiteral("Speichere Binär-Daten"), QStringLiteral("x"));
    QCOMPARE(d.LadeStatus()->value(), 0);
    QCOMPARE(d.LadeStatus()->maximum(), 50);
}

// Writes 3000 bytes into a database field and reads them back with the dialog installed as
// progress display.
void TestLoadDialog::transfersShowAndReleaseIt()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.zvd"));
    SqlCipherProvider::createDatabase(file, QStringLiteral("kiwo"));
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"), false));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE b ([id] int, [bild] LONGBINARY)")));
    // Only id is set, so bild is NULL until DB_SetBin() fills it; the transfer needs an existing
    // row to write to.
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO b (id) VALUES (1)")));

    // Must come before the transfers, since they are expected to show the dialog without being
    // handed one.
    TTivraLoadDialog::Install();
    QBuffer in;
    in.setData(QByteArray(3000, 'x'));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(DB_SetBin(t, QStringLiteral("SELECT bild FROM b WHERE id=1"), QStringLiteral("bild"), in));
    QVERIFY(openWindows().isEmpty());

    WatchingBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(DB_GetBin(t, QStringLiteral("SELECT bild FROM b WHERE id=1"), QStringLiteral("bild"), out));
    QCOMPARE(out.data(), QByteArray(3000, 'x'));
    // Three entries mean three writes for the 3000 bytes. The first shows position 0, so the
    // window has to be open before any data goes out, and the position moves on only between
    // writes.
    QCOMPARE(out.seen, (QStringList{QStringLiteral("1 Lade Binär-Daten 0 101"),
                                    QStringLiteral("1 Lade Binär-Daten 35 101"),
                                    QStringLiteral("1 Lade Binär-Daten 69 101")}));
    QVERIFY(openWindows().isEmpty());
    // The progress factory is process-wide state, so it is emptied again at the end.
    SetTivraProgressFactory({});
}

QTEST_MAIN(TestLoadDialog)
#include "tst_loaddialog.moc"
