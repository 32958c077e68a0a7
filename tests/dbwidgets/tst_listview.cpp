// The data-bound list view: columns, lines with their hidden keys, selection,
// ordering, table and view lists, line colours and large results.

#include "fakedialogs.h"
#include "sqlcipherprovider.h"
#include "sqlstrings.h"
#include "tivralistview.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Checks TTivraListView by loading real query results into it and reading back its headers, cells,
// signals and painted pixels. initTestCase() creates a database file with three addresses and one
// view in a temporary directory; m_tivra stays connected to it, and the later tests query that
// data without changing it. Each test makes its own list and hands it a connection with SetTivra()
// before loading. The ids 17, 18 and 19 serve as keys, and a line's key is expected in an extra
// cell behind the visible ones. largeResult() works on a database of its own.
class TestListView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the connection object is gone by the time
    // the directory with its file is removed.
    TTivra m_tivra;

    // ORDER BY id fixes the lines as 17, 18, 19, which the expected lists and the line indexes in
    // the tests depend on.
    static const QString &select()
    {
        static const QString s =
            QStringLiteral("SELECT id, firma, name, ort, plz, fon FROM adressen ORDER BY id");
        return s;
    }

    static QStringList headers(const TTivraListView &lv)
    {
        QStringList h;
        for (int i = 0; i < lv.columnCount(); ++i)
            h << lv.headerItem()->text(i);
        return h;
    }

    // c may lie past the last header: an item keeps cells that have no column, and that is how the
    // tests read the hidden key.
    static QStringList column(const TTivraListView &lv, int c)
    {
        QStringList texts;
        for (int i = 0; i < lv.topLevelItemCount(); ++i)
            texts << lv.topLevelItem(i)->text(c);
        return texts;
    }

    // The colour the list paints in the right part of a line, away from its text and frames.
    static QColor background(TTivraListView &lv, int line)
    {
        // Grabbing the viewport paints it afresh, so the pixel shows the current colours without a
        // reload. The line must lie within the viewport, or the point falls outside the image.
        const QRect r = lv.visualItemRect(lv.topLevelItem(line));
        return lv.viewport()->grab().toImage().pixelColor(r.left() + r.width() * 3 / 4, r.center().y());
    }

private slots:
    void initTestCase();

    void columnsWidthsAndKeys();
    void withoutColumnNames();
    void templateVariant();
    void selectionReportsKey();
    void keyThatIsNoNumber();
    void orderingAtTheNextLoad();
    void tablesAndViews();
    void lineColours();
    void failedLoadsAndErrors();
    void largeResult();
};

// Qt Test runs this once before the other slots and skips them if it fails.
void TestListView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("lv.zvd"));
    // The file gets the same password that the connection below opens it with.
    SqlCipherProvider::createDatabase(file, QStringLiteral("kiwo"));
    QVERIFY(m_tivra.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"),
                                       false));
    QVERIFY(m_tivra.DB_Command(
        QStringLiteral("CREATE TABLE adressen ([id] AUTOINCREMENT, [firma] text, [name] text, "
                       "[ort] text, [plz] text, [fon] text, "
                       "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    // The ids differ from the line indexes 0 to 2, so a key cannot pass for an index. The order by
    // name (Adam, Berta, Xaver) also differs from the order by id (Adam, Xaver, Berta), which
    // makes sorting visible.
    const char *rows[][3] = {
        {"17", "Zebra GmbH", "Adam"}, {"18", "Alpha AG", "Xaver"}, {"19", "Mitte KG", "Berta"}};
    for (const auto &r : rows)
        QVERIFY(m_tivra.DB_INSERT(
            QStringLiteral(
                "INSERT INTO adressen (id, firma, name, ort, plz, fon) VALUES (%1, \"%2\", \"%3\", "
                "\"Köln\", \"50667\", \"0221\")")
                .arg(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]))));
    // Gives LoadAllViews() one entry, which LoadAllTables() must leave out.
    QVERIFY(m_tivra.DB_Command(QStringLiteral("CREATE VIEW firmen AS SELECT firma FROM adressen")));
}

void TestListView::columnsWidthsAndKeys()
{
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    // The spies are attached before the load because the signals are sent while it runs.
    QSignalSpy columns(&lv, &TTivraListView::OnListAddColumn);
    QSignalSpy lines(&lv, &TTivraListView::OnListAddListItem);
    QSignalSpy complete(&lv, &TTivraListView::OnListLoadComplete);
    // Added before the load, so that the colour count of 0 afterwards shows the load dropped it.
    lv.AddNewColor(Qt::red, TTivraListView::clNone(), 0);

    // Widths for 3 of 5 fields: the last two keep the default width.
    QVERIFY(lv.LoadSQL(select(), {80, 150, 120},
                       {QStringLiteral("firma"), QStringLiteral("name"), QStringLiteral("ort"),
                        QStringLiteral("plz"), QStringLiteral("fon")},
                       {QStringLiteral("Firma"), QStringLiteral("Name"), QStringLiteral("Ort"),
                        QStringLiteral("PLZ"), QStringLiteral("Telefon")},
                       QStringLiteral("id")));
    QCOMPARE(headers(lv), (QStringList{QStringLiteral("Firma"), QStringLiteral("Name"), QStringLiteral("Ort"),
                                       QStringLiteral("PLZ"), QStringLiteral("Telefon")}));
    QCOMPARE(lv.columnWidth(0), 80);
    QCOMPARE(lv.columnWidth(1), 150);
    QCOMPARE(lv.columnWidth(2), 120);
    QCOMPARE(lv.columnWidth(3), lv.header()->defaultSectionSize());
    QCOMPARE(lv.columnWidth(4), lv.header()->defaultSectionSize());

    // Each line: the visible cells, then the key, which no column shows.
    QCOMPARE(lv.topLevelItemCount(), 3);
    // Five visible cells plus the key at index 5, while the header still has five sections.
    QCOMPARE(lv.topLevelItem(0)->columnCount(), 6);
    QCOMPARE(column(lv, 0), (QStringList{QStringLiteral("Zebra GmbH"), QStringLiteral("Alpha AG"),
                                         QStringLiteral("Mitte KG")}));
    QCOMPARE(column(lv, 4),
             (QStringList{QStringLiteral("0221"), QStringLiteral("0221"), QStringLiteral("0221")}));
    QCOMPARE(column(lv, 5), (QStringList{QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19")}));
    QCOMPARE(lv.header()->count(), 5);

    // One signal per column, carrying its index: the fifth reports 4.
    QCOMPARE(columns.size(), 5);
    QCOMPARE(columns.at(4).at(0).toInt(), 4);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1).at(0).value<QTreeWidgetItem *>(), lv.topLevelItem(1));
    QCOMPARE(complete.size(), 1);
    // The completion signal carries the number of lines loaded.
    QCOMPARE(complete.at(0).at(0).toInt(), 3);
    QCOMPARE(lv.GetColorCount(), 0); // a load starts without colours
    QCOMPARE(lv.GetSelItem(), -1);

    // The report style the windows rely on.
    QVERIFY(!lv.rootIsDecorated());
    QCOMPARE(lv.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(lv.editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestListView::withoutColumnNames()
{
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    // An empty names array counts as not given: every result column, captioned by its name.
    QVERIFY(lv.LoadSQL(QStringLiteral("SELECT id AS Nr, firma FROM adressen"), {}, QStringList(),
                       QStringList(), QString()));
    // The alias Nr, not the field name id, becomes the caption.
    QCOMPARE(headers(lv), (QStringList{QStringLiteral("Nr"), QStringLiteral("firma")}));
    QCOMPARE(lv.topLevelItem(0)->columnCount(), 2); // no key column, no hidden cell

    // The list variant: names given, captions absent.
    const QStringList names{QStringLiteral("name")};
    QVERIFY(lv.LoadSQL(select(), {}, QStringLiteral("id"), &names, nullptr));
    // With no captions given, the field name serves as caption; this load also replaces the two
    // columns of the one before.
    QCOMPARE(headers(lv), QStringList{QStringLiteral("name")});
    // With one visible column the key moves to cell 1; its position follows from the number of
    // columns shown.
    QCOMPARE(column(lv, 1), (QStringList{QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19")}));
}

void TestListView::templateVariant()
{
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    QVERIFY(!lv.LoadSQL(QVariantList{17}, {}, {}, {}, QStringLiteral("id"))); // no template

    TTivraSQLStrings tpl;
    tpl.SetTivra(&m_tivra);
    // The two parts act as one statement, and %d takes the 17 from the argument list: id > 17
    // leaves 18 and 19, hence Xaver and Berta.
    tpl.SetSQLString(
        {QStringLiteral("SELECT id, name FROM adressen"), QStringLiteral("WHERE id > %d ORDER BY id")});
    lv.SetSQLString(&tpl);
    QVERIFY(lv.LoadSQL(QVariantList{17}, {}, {QStringLiteral("name")}, {}, QStringLiteral("id")));
    QCOMPARE(column(lv, 0), (QStringList{QStringLiteral("Xaver"), QStringLiteral("Berta")}));
}

void TestListView::selectionReportsKey()
{
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    QVERIFY(lv.LoadSQL(select(), {}, {QStringLiteral("firma")}, {}, QStringLiteral("id")));
    QSignalSpy spy(&lv, &TTivraListView::OnSelectItemEx);

    lv.topLevelItem(0)->setSelected(true);
    QCOMPARE(lv.GetSelItem(), 17);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<QTreeWidgetItem *>(), lv.topLevelItem(0));
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(spy.at(0).at(2).toInt(), 17);

    // Another line: first the old one goes, then the new one comes.
    lv.setCurrentItem(lv.topLevelItem(1));
    // One signal from before plus two for the change: 17 deselected, then 18 selected.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(1).at(1).toBool(), false);
    QCOMPARE(spy.at(1).at(2).toInt(), 17);
    QCOMPARE(spy.at(2).at(1).toBool(), true);
    QCOMPARE(spy.at(2).at(2).toInt(), 18);

    // Deselecting reports the line again, not selected; its key stays the last one.
    lv.clearSelection();
    QCOMPARE(spy.size(), 4);
    QCOMPARE(spy.at(3).at(1).toBool(), false);
    QCOMPARE(spy.at(3).at(2).toInt(), 18);
    QCOMPARE(lv.GetSelItem(), 18);

    // A reload starts at -1; a load without a key column reports nothing.
    QVERIFY(lv.LoadSQL(select(), {}, {QStringLiteral("firma")}, {}, QString()));
    QCOMPARE(lv.GetSelItem(), -1);
    lv.topLevelItem(2)->setSelected(true);
    QCOMPARE(spy.size(), 4);
    QCOMPARE(lv.GetSelItem(), -1);
}

void TestListView::keyThatIsNoNumber()
{
    notella::FakeDialogs fake;
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    // The key column holds company names here, which cannot become the integer that a selection
    // reports.
    QVERIFY(lv.LoadSQL(select(), {}, {QStringLiteral("name")}, {}, QStringLiteral("firma")));
    QSignalSpy spy(&lv, &TTivraListView::OnSelectItemEx);
    lv.topLevelItem(0)->setSelected(true);
    // A failed conversion suppresses the signal, leaves the key at -1 and shows one error box.
    QCOMPARE(spy.size(), 0);
    QCOMPARE(lv.GetSelItem(), -1);
    QCOMPARE(fake.messages().size(), 1);
    QCOMPARE(fake.messages()[0].message.icon, notella::MsgIcon::Error);
    QCOMPARE(fake.messages()[0].message.text, QStringLiteral("'Zebra GmbH' ist kein gültiger Integerwert"));
}

void TestListView::orderingAtTheNextLoad()
{
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    // The list needs a size and must be shown, so that the header sections have positions to click
    // on.
    lv.resize(600, 200);
    lv.show();
    // The marker is where a load puts the OrderBy() text. With no names given, both fields are
    // shown and section 1 is name.
    const QString ordered = QStringLiteral("SELECT id, name FROM adressen #!ORDERBY");
    // No order text: the marker goes, the statement runs.
    QVERIFY(lv.LoadSQL(ordered, {}, {}, {}, QStringLiteral("id")));
    QCOMPARE(lv.topLevelItemCount(), 3);

    // Clicks the middle of a section in viewport coordinates, the way a user would.
    auto clickHeader = [&lv](int section) {
        QHeaderView *h = lv.header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    };

    // Without a handler a click changes nothing.
    clickHeader(1);
    QCOMPARE(lv.OrderBy(), QString());

    // The handler may allow and change it; the click does not reload the list.
    QStringList asked;
    // The handler receives the clicked column's name and a flag that starts as false; unless it
    // sets the flag, the order stays as it was. Here name turns into ORDER BY name DESC.
    connect(&lv, &TTivraListView::OnListOrderBy, &lv, [&asked](QString *text, bool *mayChange) {
        asked << *text;
        // QVERIFY returns from the lambda, not from the test, though the failure is still
        // recorded.
        QVERIFY(!*mayChange);
        *text = QStringLiteral("ORDER BY ") + *text + QStringLiteral(" DESC");
        *mayChange = true;
    });
    clickHeader(1);
    QCOMPARE(asked, QStringList{QStringLiteral("name")});
    QCOMPARE(lv.OrderBy(), QStringLiteral("ORDER BY name DESC"));
    // Still in id order: the new text waits for the next load, which then sorts Xaver, Berta,
    // Adam.
    QCOMPARE(column(lv, 1),
             (QStringList{QStringLiteral("Adam"), QStringLiteral("Xaver"), QStringLiteral("Berta")}));
    QVERIFY(lv.LoadSQL(ordered, {}, {}, {}, QStringLiteral("id")));
    QCOMPARE(column(lv, 1),
             (QStringList{QStringLiteral("Xaver"), QStringLiteral("Berta"), QStringLiteral("Adam")}));

    // SetOrderBy asks its own handler, which may veto or rewrite.
    bool allow = false;
    // Here the flag starts as true, the reverse of OnListOrderBy. allow is captured by reference,
    // so the same handler first vetoes and then permits.
    connect(&lv, &TTivraListView::OnSetOrderBy, &lv, [&allow](QString *text, bool *mayChange) {
        QVERIFY(*mayChange);
        *mayChange = allow;
        *text = text->toUpper();
    });
    lv.SetOrderBy(QStringLiteral("order by id"));
    // After a veto the old text stays, even though the handler had already rewritten the new one.
    QCOMPARE(lv.OrderBy(), QStringLiteral("ORDER BY name DESC"));
    allow = true;
    lv.SetOrderBy(QStringLiteral("order by id"));
    QCOMPARE(lv.OrderBy(), QStringLiteral("ORDER BY ID"));
}

void TestListView::tablesAndViews()
{
    TTivraListView lv;
    lv.resize(300, 200);
    lv.SetTivra(&m_tivra);
    QSignalSpy complete(&lv, &TTivraListView::OnListLoadComplete);
    QVERIFY(lv.LoadAllTables());
    QCOMPARE(headers(lv), QStringList{QStringLiteral("Tabellenname")});
    // The single column takes the list's width of 300 less 4.
    QCOMPARE(lv.columnWidth(0), 296);
    QCOMPARE(column(lv, 0), QStringList{QStringLiteral("adressen")});
    QVERIFY(lv.LoadAllViews());
    QCOMPARE(headers(lv), QStringList{QStringLiteral("Viewname")});
    QCOMPARE(column(lv, 0), QStringList{QStringLiteral("firmen")});
    QCOMPARE(complete.size(), 2);

    // On a closed connection: false, and the lines shown stay.
    TTivra closed;
    lv.SetTivra(&closed);
    // The loads before it leave no colours, so the count of 1 at the end shows that the failed
    // table and view loads cleared nothing. A failing LoadSQL() does clear the list.
    lv.AddNewColor(Qt::red, Qt::blue, 0);
    QVERIFY(!lv.LoadAllTables());
    QVERIFY(!lv.LoadAllViews());
    QCOMPARE(column(lv, 0), QStringList{QStringLiteral("firmen")});
    QCOMPARE(lv.GetColorCount(), 1);
}

void TestListView::lineColours()
{
    TTivraListView lv;
    lv.SetTivra(&m_tivra);
    lv.resize(400, 200);
    lv.show();
    QVERIFY(lv.LoadSQL(select(), {150}, {QStringLiteral("name")}, {}, QStringLiteral("id")));
    // Taken before any colour is added, as the reference for an uncoloured line.
    const QColor plain = background(lv, 0);

    // Two records for line 0: the later one's background wins; a none colour leaves it.
    QVERIFY(lv.AddNewColor(TTivraListView::clNone(), QColor(255, 0, 0), 0));
    QVERIFY(lv.AddNewColor(TTivraListView::clNone(), QColor(0, 0, 255), 0));
    QVERIFY(lv.AddNewColor(Qt::green, TTivraListView::clNone(), 0));
    QVERIFY(lv.AddNewColor(TTivraListView::clNone(), QColor(0, 128, 0), 2));
    QCOMPARE(background(lv, 0), QColor(0, 0, 255));
    QCOMPARE(background(lv, 1), plain);
    QCOMPARE(background(lv, 2), QColor(0, 128, 0));

    QCOMPARE(lv.GetColorCount(), 4);
    QCOMPARE(lv.GetColorLine(1).LineBGColor, QColor(0, 0, 255));
    QCOMPARE(lv.GetColorLine(2).LineTxtColor, QColor(Qt::green));
    QCOMPARE(lv.GetColorLine(3).LineNr, 2);
    // With four records the valid indexes are 0 to 3; anything outside is refused and removes
    // nothing.
    QVERIFY(!lv.DelColor(4));
    QVERIFY(!lv.DelColor(-1));
    QCOMPARE(lv.GetColorCount(), 4);
    QVERIFY(lv.DelColor(1));
    QCOMPARE(background(lv, 0), QColor(255, 0, 0));
    lv.ClearColor();
    QCOMPARE(lv.GetColorCount(), 0);
    QCOMPARE(background(lv, 0), plain);
}

void TestListView::failedLoadsAndErrors()
{
    TTivraListView lv;
    QVERIFY(!lv.IsDBOpen());
    // Without a TTivra the load fails quietly, and there is no error number to report.
    QVERIFY(!lv.LoadSQL(select(), {}, {}, {}, QStringLiteral("id")));
    QCOMPARE(lv.GetLastDBErrorNr(), 0);

    lv.SetTivra(&m_tivra);
    // Fills, selects and colours the list first, so that the failing load has lines, a key and
    // colours to clear.
    QVERIFY(lv.LoadSQL(select(), {}, {}, {}, QStringLiteral("id")));
    lv.topLevelItem(1)->setSelected(true);
    QCOMPARE(lv.GetSelItem(), 18);
    lv.AddNewColor(Qt::red, Qt::blue, 0);

    // A failing SELECT: false, and the list is empty, without key or colours.
    QVERIFY(!lv.LoadSQL(QStringLiteral("SELECT nichtda FROM adressen"), {}, {}, {}, QStringLiteral("id")));
    QCOMPARE(lv.topLevelItemCount(), 0);
    QCOMPARE(lv.columnCount(), 0);
    QCOMPARE(lv.GetColorCount(), 0);
    QCOMPARE(lv.GetSelItem(), -1);
    // The list takes its error from the connection it was given: the same code, and the message
    // and source joined by " - ".
    const TTivraConError &e = m_tivra.DBConnection()->LastError;
    QVERIFY(e.code != 0);
    QCOMPARE(lv.GetLastDBErrorNr(), e.code);
    QCOMPARE(lv.GetLastDBErrorStr(), e.msg + QStringLiteral(" - ") + e.src);
}

void TestListView::largeResult()
{
    // A separate database keeps these tables out of the shared one, where tablesAndViews() expects
    // adressen alone.
    TTivra t;
    const QString file = m_dir.filePath(QStringLiteral("gross.zvd"));
    SqlCipherProvider::createDatabase(file, QString());
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QString(), false));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE d ([n] int)")));
    for (int i = 0; i < 10; ++i)
        QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO d (n) VALUES (%1)").arg(i)));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE gross ([id] int, [a] text, [b] text, [c] text)")));
    // Joining the ten digits with themselves four times gives 10 * 10 * 10 * 10 rows, each with
    // its own id from 0 to 9999: the digits 3, 2, 1, 0 make 3 + 20 + 100 + 0 = 123.
    QVERIFY(t.DB_INSERT(
        QStringLiteral("INSERT INTO gross (id, a, b, c) SELECT d1.n + d2.n*10 + d3.n*100 + d4.n*1000, "
                       "\"Firma\", \"Name\", \"Ort\" FROM d AS d1, d AS d2, d AS d3, d AS d4")));

    TTivraListView lv;
    lv.SetTivra(&t);
    lv.resize(600, 400);
    lv.show();
    const QString sql = QStringLiteral("SELECT id, a, b, c FROM gross ORDER BY id");
    // Loads the same list twice, without and with a slot on the per-line signal; the second load
    // must replace the lines, not add to them.
    for (bool listener : {false, true}) {
        int added = 0;
        QMetaObject::Connection c;
        if (listener)
            c = connect(&lv, &TTivraListView::OnListAddListItem, &lv, [&added, &lv](QTreeWidgetItem *item) {
                // Each line is in the list when it is announced.
                if (lv.indexOfTopLevelItem(item) == added)
                    ++added;
            });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(lv.LoadSQL(sql, {60, 100}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                           {}, QStringLiteral("id")));
        // The time is logged and not checked, so a slow machine does not fail the test.
        qInfo("10000 lines%s: %lld ms", listener ? " with a listener per line" : "", timer.elapsed());
        QCOMPARE(lv.topLevelItemCount(), 10000);
        // Cell 3 is the key behind the three visible columns.
        QCOMPARE(lv.topLevelItem(9999)->text(3), QStringLiteral("9999"));
        // A list left with updates switched off would no longer repaint.
        QVERIFY(lv.updatesEnabled());
        if (listener)
            QCOMPARE(added, 10000);
        // The slot refers to added, which ends with this pass, so it must go before the next load.
        // In the pass without a listener c is empty and disconnect() just returns false.
        disconnect(c);
    }
}

// Widgets need the full QApplication that this macro creates. The moc file is included because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestListView)
#include "tst_listview.moc"
