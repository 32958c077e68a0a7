// The exclusive, business and fax designs, built from a fixture letter.

#include "fakedialogs.h"
#include "fixture.h"
#include "letterdocumentbuilder.h"
#include "moredesigns.h"
#include "schema.h"
#include "sqlcipherprovider.h"
#include "tivra.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;
using printtest::fixtureLetter;
using printtest::lines;

namespace
{

// std::get throws when the block is of another kind, and at() throws past the end, so an
// unexpected layout stops the test with an exception instead of reading the wrong object.
const Paragraph &para(const std::vector<Block> &blocks, size_t i)
{
    return std::get<Paragraph>(blocks.at(i));
}

// The reference points into the document's own blocks. Once that document is built again it must
// be fetched anew, as design5_logo does with withLogo.
const Table &table(const std::vector<Block> &blocks, size_t i)
{
    return std::get<Table>(blocks.at(i));
}

// Gives one entry per paragraph, so an empty paragraph counts as an empty string. A forced break
// stays inside its entry as QChar::LineSeparator.
QStringList cellLines(const TableCell &cell)
{
    QStringList out;
    for (const Paragraph &p : cell.paragraphs)
        out << p.text();
    return out;
}

bool hasPicture(const TableCell &cell)
{
    for (const Paragraph &p : cell.paragraphs)
        for (const Run &r : p.runs)
            if (r.isPicture())
                return true;
    return false;
}

// Starts from an empty document. Tests that want to see what a rebuild leaves behind call
// buildLetterDocument on the same document instead.
LetterDocument build(int design, const LetterLayoutInput &in, const LetterBuildContext &context = {})
{
    LetterDocument doc;
    buildLetterDocument(doc, design, in, LayoutFont(), context);
    return doc;
}

} // namespace

class TestMoreDesigns : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // per row.
    void design3_letterhead_data();
    void design3_letterhead();
    void design4_nameAndFooter();
    void businessFooter_emptyColumnsKeepTheirWidth();
    void design5_logo();
    void design5_switchBackToDesign0();
    void design6_pageCountAndCover();
    void design6_senderIdAndSignature();
};

void TestMoreDesigns::design3_letterhead_data()
{
    // Values in a row are matched to columns by order, so a new column must be added at the same
    // place in each row below. QFETCH then looks them up by name and type.
    QTest::addColumn<QString>("a0");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("a2");
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<QString>("nameLine");
    QTest::addColumn<QString>("contactLine");

    const QString dot = QStringLiteral(" \u00b7 ");
    // The firm takes the name line. The name would come first in the contact line, and as it is
    // empty that line is expected to begin with the separator.
    QTest::newRow("firm without name")
        << "Muster GmbH"
        << ""
        << "" << false << "Muster GmbH" << dot + "Hauptstraße 1" + dot + "12345 Musterstadt";
    // With both empty the name line stays as an empty paragraph, and the contact line starts at
    // the street without a separator in front.
    QTest::newRow("neither firm nor name") << ""
                                           << ""
                                           << "" << false << ""
                                           << "Hauptstraße 1" + dot + "12345 Musterstadt";
    // Without a firm the name moves up to the name line and is not repeated below, so the addition
    // in a2 opens the contact line.
    QTest::newRow("addition without firm")
        << ""
        << "Max Muster"
        << "Postfach 9" << false << "Max Muster"
        << "Postfach 9" + dot + "Hauptstraße 1" + dot + "12345 Musterstadt";
    // Firm and name are both set: the firm heads the letter and the name leads the contact line.
    // The empty a2 leaves no doubled separator behind the name.
    QTest::newRow("all contacts") << "Muster GmbH"
                                  << "Max Muster"
                                  << "" << true << "Muster GmbH"
                                  << "Max Muster" + dot + "Hauptstraße 1" + dot + "12345 Musterstadt" + dot +
                                         "Telefon 0123 456" + dot + "Telefax 0123 457" + dot +
                                         "info@muster.example";
}

void TestMoreDesigns::design3_letterhead()
{
    QFETCH(QString, a0);
    QFETCH(QString, a1);
    QFETCH(QString, a2);
    QFETCH(bool, contacts);
    QFETCH(QString, nameLine);
    QFETCH(QString, contactLine);
    LetterLayoutInput in = fixtureLetter();
    in.a0 = a0;
    in.a1 = a1;
    in.a2 = a2;
    // The fixture brings phone, fax and free text along. Rows without contacts must clear them,
    // because their expected line ends with the town.
    if (!contacts) {
        in.a5.clear();
        in.a6.clear();
        in.freitext.clear();
    }
    const LetterDocument doc = build(3, in);
    // Each block becomes one string, with "[Regel]" for a rule and "[Tabelle]" for a table, so an
    // index in this list is also an index in doc.body.
    const QStringList l = lines(doc.body);
    QCOMPARE(l.mid(0, 8),
             (QStringList{nameLine, QStringLiteral("[Regel]"), contactLine, {}, {}, {}, {}, {}}));
    // An empty name line may hold no run at all, and front() on an empty vector is undefined, so
    // that row skips the style check.
    if (!nameLine.isEmpty())
        QCOMPARE(para(doc.body, 0).runs.front().textStyle, int(TextStyles::Exclus));
    QCOMPARE(para(doc.body, 2).runs.front().textStyle, int(TextStyles::Exclus2));
    // The letterhead sizes survive the font override.
    QCOMPARE(doc.textStyles[TextStyles::Exclus].size, 14.0);
    QCOMPARE(doc.textStyles[TextStyles::Exclus2].size, 8.0);
    QCOMPARE(doc.page.marginsMm.top(), 20.0);
    QVERIFY(doc.footer.empty());
    // Eight blocks come first (name, rule, contacts, five empty lines), which puts the return line
    // at index 8. When firm and name are both empty there is none, shown as -1.
    QCOMPARE(printtest::returnLineIndex(doc), in.a0.isEmpty() && in.a1.isEmpty() ? -1 : 8);
}

void TestMoreDesigns::design4_nameAndFooter()
{
    LetterLayoutInput in = fixtureLetter();
    // One field uses \r\n and the other a bare \n. Both must end up as a single line separator in
    // the footer, with no stray carriage return.
    in.bank = QStringLiteral("Musterbank\r\nIBAN DE00 1234");
    in.sonstiges = QStringLiteral("USt-IdNr. DE123\nAmtsgericht Musterstadt");
    const LetterDocument doc = build(4, in);
    const QStringList l = lines(doc.body);
    // Only the company heads the page; five empty lines follow the rule.
    QCOMPARE(l.mid(0, 7), (QStringList{in.a0, QStringLiteral("[Regel]"), {}, {}, {}, {}, {}}));
    QCOMPARE(para(doc.body, 0).paraStyle, int(ParaStyles::Right));
    QCOMPARE(para(doc.body, 0).runs.front().textStyle, int(TextStyles::FaxTitle));
    QCOMPARE(para(doc.body, 2).paraStyle, int(ParaStyles::Justified));
    // Name, rule and five empty lines fill indexes 0 to 6, so the return line comes at 7.
    QCOMPARE(printtest::returnLineIndex(doc), 7);

    QCOMPARE(lines(doc.footer), (QStringList{QStringLiteral("[Regel]"), QStringLiteral("[Tabelle]")}));
    const Table &t = table(doc.footer, 1);
    QCOMPARE(t.columns, 4);
    QCOMPARE(t.columnPercent, (std::vector<double>{25, 25, 25, 25}));
    QCOMPARE(t.cellPadding, 2.0);
    QCOMPARE(cellLines(t.cell(0, 0)), (QStringList{in.a0, in.a1, in.a3, in.a4}));
    // Label and number are separate paragraphs: the label must not wrap, while the number below it
    // is justified like the other text.
    QCOMPARE(cellLines(t.cell(0, 1)),
             (QStringList{QStringLiteral("Telefon: "), in.a5, QStringLiteral("Telefax: "), in.a6}));
    QCOMPARE(t.cell(0, 1).paragraphs[0].paraStyle, int(ParaStyles::NoWrap));
    QCOMPARE(t.cell(0, 1).paragraphs[1].paraStyle, int(ParaStyles::Justified));
    // Bank and other details: one paragraph each, lines as forced breaks.
    QCOMPARE(cellLines(t.cell(0, 2)), QStringList{QStringLiteral("Musterbank") + QChar::LineSeparator +
                                                  QStringLiteral("IBAN DE00 1234")});
    QCOMPARE(cellLines(t.cell(0, 3)), QStringList{QStringLiteral("USt-IdNr. DE123") + QChar::LineSeparator +
                                                  QStringLiteral("Amtsgericht Musterstadt")});
    for (int c = 0; c < 4; ++c)
        for (const Paragraph &p : t.cell(0, c).paragraphs)
            for (const Run &r : p.runs)
                QCOMPARE(r.textStyle, int(TextStyles::Footer));
    QCOMPARE(doc.textStyles[TextStyles::Footer].size, 8.0);
}

void TestMoreDesigns::businessFooter_emptyColumnsKeepTheirWidth()
{
    LetterLayoutInput in = fixtureLetter();
    in.a5.clear();
    in.a6.clear();
    const LetterDocument doc = build(4, in);
    const Table &t = table(doc.footer, 1);
    QCOMPARE(t.columnPercent, (std::vector<double>{25, 25, 25, 25}));
    // The joined text has to be empty, so the labels "Telefon: " and "Telefax: " must go together
    // with their numbers. The bank and details columns are blank because the fixture is used
    // unchanged there.
    for (int c = 1; c < 4; ++c)
        QCOMPARE(cellLines(t.cell(0, c)).join(QString()), QString());
}

void TestMoreDesigns::design5_logo()
{
    QTemporaryDir dir;
    LetterBuildContext context;
    // The folder is handed over with its trailing slash. It is empty at first, so the first build
    // finds no logo.jpg.
    context.programFolder = dir.path() + u'/';
    LetterLayoutInput in = fixtureLetter();
    in.a0.clear();
    in.a1.clear();

    // Must exist before the build so that the error box is recorded here. The message counts below
    // add up over all builds in this test.
    FakeDialogs fake;
    LetterDocument doc = build(5, in, context);
    QCOMPARE(fake.messages().size(), 1);
    QCOMPARE(fake.messages()[0].message.caption, QStringLiteral("Error"));
    QCOMPARE(fake.messages()[0].message.text, QStringLiteral("Fehler beim verarbeiten des Logos!"));
    QCOMPARE(fake.messages()[0].message.icon, MsgIcon::Error);
    const Table &head = table(doc.body, 0);
    QVERIFY(!hasPicture(head.cell(0, 0)));
    // The first paragraph is a spacer. The cleared firm and name leave no gaps: the street follows
    // the spacer directly.
    QCOMPARE(cellLines(head.cell(0, 1)), (QStringList{{}, in.a3, in.a4}));
    for (const Paragraph &p : head.cell(0, 1).paragraphs)
        QCOMPARE(p.paraStyle, int(ParaStyles::Right));
    QCOMPARE(lines(doc.body).mid(0, 5),
             (QStringList{QStringLiteral("[Tabelle]"), QStringLiteral("[Regel]"), {}, {}, {}}));
    QCOMPARE(doc.page.marginsMm.top(), 10.0);
    QCOMPARE(lines(doc.footer).size(), 2);

    // Every build complains again while the logo is missing; an unreadable file is no better.
    QFile broken(dir.filePath(QStringLiteral("logo.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file exists under the right name but does not decode as an image, so this covers the
    // read failure apart from the missing file. It is closed before the build so the bytes are on
    // disk.
    broken.write("no picture");
    broken.close();
    buildLetterDocument(doc, 5, in, LayoutFont{QStringLiteral("Arial"), 12}, context);
    QCOMPARE(fake.messages().size(), 2);

    QImage logo(300, 115, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.jpg")), "JPEG"));
    in.a0 = QStringLiteral("Muster GmbH");
    buildLetterDocument(doc, 5, in, LayoutFont(), context);
    // The count stays at 2 from the two failed builds: a readable logo raises no message, even in
    // a document whose earlier builds failed.
    QCOMPARE(fake.messages().size(), 2);
    const Table &withLogo = table(doc.body, 0);
    QVERIFY(hasPicture(withLogo.cell(0, 0)));
    const Run &picture = withLogo.cell(0, 0).paragraphs.front().runs.front();
    QCOMPARE(picture.picture.size(), QSize(300, 115));
    QCOMPARE(picture.pictureAlign, PictureAlign::Middle);
    // Only the firm was set again, so it slips in between spacer and street, and the still empty
    // name adds no line. That makes the firm paragraph 1, which the next check expects in bold.
    QCOMPARE(cellLines(withLogo.cell(0, 1)), (QStringList{{}, in.a0, in.a3, in.a4}));
    QCOMPARE(withLogo.cell(0, 1).paragraphs[1].runs.front().textStyle, int(TextStyles::Bold));
}

void TestMoreDesigns::design5_switchBackToDesign0()
{
    // Design 5 reports a logo it cannot load. The fake takes such a message, so no real dialog can
    // hold up the run.
    FakeDialogs fake;
    LetterDocument doc;
    buildLetterDocument(doc, 5, fixtureLetter(), LayoutFont());
    QVERIFY(!doc.footer.empty());
    // Rebuilding the same document must undo what design 5 set: the top margin goes from 10 back
    // to 20 and the footer is emptied.
    buildLetterDocument(doc, 0, fixtureLetter(), LayoutFont());
    QCOMPARE(doc.page.marginsMm.top(), 20.0);
    QVERIFY(doc.footer.empty());
}

void TestMoreDesigns::design6_pageCountAndCover()
{
    LetterLayoutInput in = fixtureLetter();
    in.a0.clear();
    in.a1.clear(); // no sender query
    in.anredeempf = QStringLiteral("Frau");
    LetterBuildContext context;
    // This count is offered as the default in the page dialog. The dialog is cancelled below, and
    // the default "3" is still what gets printed in the last address row.
    context.previousPageCount = 3;

    FakeDialogs fake;
    // The answer must be queued before the build, because the dialog is asked for while the
    // document is being built.
    fake.enqueueCancel();
    LetterDocument doc = build(6, in, context);
    QCOMPARE(fake.records().size(), 1);
    const FakeDialogs::Record &ask = fake.records()[0];
    QCOMPARE(ask.kind, FakeDialogs::Kind::Input);
    QCOMPARE(ask.caption, QStringLiteral("Gesamtseiten angeben"));
    QCOMPARE(ask.text,
             QStringLiteral(
                 "Bitte geben Sie die Gesamtseiten des Faxes an - addieren Sie bitte eventuelle Anhänge!"));
    QCOMPARE(ask.defaultText, QStringLiteral("3"));

    QStringList l = lines(doc.body);
    QCOMPARE(l.mid(0, 7), (QStringList{QStringLiteral("[Tabelle]"),
                                       QStringLiteral("[Regel]"),
                                       QStringLiteral("[Tabelle]"),
                                       QStringLiteral("[Tabelle]"),
                                       QStringLiteral("[Regel]"),
                                       QStringLiteral("Musterstadt, den 14.12.2020"),
                                       {}}));
    QCOMPARE(para(doc.body, 5).paraStyle, int(ParaStyles::Date));
    QCOMPARE(l.mid(7, 4), (QStringList{in.betreff, {}, in.anrede, {}}));
    const Table &title = table(doc.body, 0);
    QCOMPARE(cellLines(title.cell(0, 0)), QStringList{QStringLiteral("TELEFAX")});
    QCOMPARE(cellLines(title.cell(0, 1)), QStringList{in.e6});
    QCOMPARE(title.cell(0, 1).paragraphs[0].runs[0].textStyle, int(TextStyles::FaxTitle));
    QCOMPARE(cellLines(table(doc.body, 2).cell(0, 1)), QStringList{QStringLiteral("Empfänger")});

    const Table &address = table(doc.body, 3);
    QCOMPARE(address.rows, 9);
    QCOMPARE(address.columnPercent, (std::vector<double>{20, 30, 20, 30}));
    // The left half of the table belongs to the sender. With a0 and a1 cleared, its first row has
    // neither label nor value, while the recipient half is filled.
    QVERIFY(cellLines(address.cell(0, 0)).join(QString()).isEmpty());
    QVERIFY(cellLines(address.cell(0, 1)).join(QString()).isEmpty());
    QCOMPARE(cellLines(address.cell(0, 2)), QStringList{QStringLiteral("Firma")});
    QCOMPARE(cellLines(address.cell(0, 3)), QStringList{in.e0});
    QCOMPARE(cellLines(address.cell(1, 3)), QStringList{QStringLiteral("Frau Erika Beispiel")});
    QCOMPARE(address.cell(1, 2).paragraphs[0].runs[0].textStyle, int(TextStyles::Exclus2));
    QCOMPARE(address.cell(1, 3).paragraphs[0].runs[0].textStyle, int(TextStyles::Bold));
    QCOMPARE(cellLines(address.cell(8, 2)), QStringList{QStringLiteral("Gesamtseiten")});
    QCOMPARE(cellLines(address.cell(8, 3)), QStringList{QStringLiteral("3")});
    // No signature file: three empty lines before the name.
    const int name = int(l.lastIndexOf(in.unter));
    QCOMPARE(l.mid(name - 4, 4), (QStringList{in.gruss, {}, {}, {}}));
    QVERIFY(doc.footer.empty());

    // Whatever is typed is printed as it is.
    fake.enqueue(QStringLiteral("2 + Anlagen"));
    buildLetterDocument(doc, 6, in, LayoutFont(), context);
    QCOMPARE(cellLines(table(doc.body, 3).cell(8, 3)), QStringList{QStringLiteral("2 + Anlagen")});
}

void TestMoreDesigns::design6_senderIdAndSignature()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    // The file is created with the same key string that the connection below is given, and the
    // tables follow from the schema statements, so the lookup runs on a real database.
    SqlCipherProvider::createDatabase(file, QStringLiteral("kiwo"));
    TTivra db;
    QVERIFY(
        db.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"), false));
    for (const QString &sql : currentSchemaStatements())
        QVERIFY2(db.DB_Command(sql), qPrintable(sql));
    // A name with both kinds of quote; two equal senders and one of another firm.
    const QString name = QStringLiteral("Max \"\"Q\"\" O'Muster");
    for (const QString &firm :
         {QStringLiteral("Muster GmbH"), QStringLiteral("Muster GmbH"), QStringLiteral("Andere AG")})
        QVERIFY(db.DB_Command(
            QStringLiteral("INSERT INTO absender (firma, name) VALUES (\"%1\", \"%2\")").arg(firm, name)));
    const QString realName = QStringLiteral("Max \"Q\" O'Muster");
    // Rows in the fresh table are numbered from 1, so the two equal senders have ids 1 and 2, and
    // the later one is returned. Name and firm must both match, and an empty name finds nothing
    // even if the firm exists.
    QCOMPARE(findSenderId(&db, realName, QStringLiteral("Muster GmbH")), QStringLiteral("2"));
    QCOMPARE(findSenderId(&db, realName, QStringLiteral("Keine")), QString());
    QCOMPARE(findSenderId(&db, QString(), QStringLiteral("Muster GmbH")), QString());

    // QImage::save does not create folders, so this one has to exist first. The 2 in the file name
    // below is the id that findSenderId returned.
    QDir(dir.path()).mkdir(QStringLiteral("unterschriften"));
    QImage signature(120, 40, QImage::Format_RGB32);
    signature.fill(Qt::white);
    QVERIFY(signature.save(dir.filePath(QStringLiteral("unterschriften/unterschrift2.jpg")), "JPEG"));

    LetterLayoutInput in = fixtureLetter();
    in.a0 = QStringLiteral("Muster GmbH");
    in.a1 = realName;
    LetterBuildContext context;
    context.programFolder = dir.path() + u'/';
    context.database = &db;
    FakeDialogs fake;
    // Each build of design 6 asks for the page count, so each needs its own queued answer.
    fake.enqueue(QStringLiteral("1"));
    LetterDocument doc = build(6, in, context);
    QStringList l = lines(doc.body);
    int name2 = int(l.lastIndexOf(in.unter));
    // The picture takes the place of the three empty lines: closing, picture, name.
    QCOMPARE(l.at(name2 - 2), in.gruss);
    const Paragraph &picture = para(doc.body, size_t(name2 - 1));
    QVERIFY(picture.runs.size() == 1 && picture.runs[0].isPicture());
    QCOMPARE(picture.runs[0].picture.size(), QSize(120, 40));

    // Without a name there is no lookup: the file name has no id at all.
    in.a1.clear();
    QVERIFY(signature.save(dir.filePath(QStringLiteral("unterschriften/unterschrift.jpg")), "JPEG"));
    fake.enqueue(QStringLiteral("1"));
    buildLetterDocument(doc, 6, in, LayoutFont(), context);
    l = lines(doc.body);
    name2 = int(l.lastIndexOf(in.unter));
    QVERIFY(para(doc.body, size_t(name2 - 1)).runs.at(0).isPicture());

    // An unreadable signature is skipped without a word; the name follows the closing.
    QFile broken(dir.filePath(QStringLiteral("unterschriften/unterschrift.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("kaputt");
    broken.close();
    // Drops what the earlier builds recorded, so the final check on messages speaks for this build
    // alone.
    fake.clear();
    fake.enqueue(QStringLiteral("1"));
    buildLetterDocument(doc, 6, in, LayoutFont(), context);
    l = lines(doc.body);
    name2 = int(l.lastIndexOf(in.unter));
    // An unreadable file differs from a missing one: the three empty lines are not put in either,
    // and the name comes straight after the closing.
    QCOMPARE(l.at(name2 - 1), in.gruss);
    QVERIFY(fake.messages().isEmpty());
}

// QTEST_MAIN supplies main(). The moc output has to be included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestMoreDesigns)
#include "tst_moredesigns.moc"
