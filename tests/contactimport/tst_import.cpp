// The contact import's model: the vCard reader and the contacts folder with
// its field mapping, CSV lines and files, the sibling program's customer
// table, all written into real database files (and once into the MariaDB server).

#include "contactimport.h"
#include "contactsfolder.h"
#include "csvimport.h"
#include "fakedialogs.h"
#include "importdb.h"
#include "siblingimport.h"
#include "testenv.h"
#include "vcard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;

namespace
{

// NOTELLA_TEST_DATA has to expand to a plain string literal, because it is joined with
// "/contacts/" at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(NOTELLA_TEST_DATA "/contacts/") + name;
}

// Aborts the whole run when a fixture cannot be opened. Returning an empty array instead would
// mislead, since readVCards accepts empty data as a valid file with no cards.
QByteArray readFixture(const QString &name)
{
    QFile f(fixture(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// The order here fixes the order of the lines that filled() returns, so the expected lists in
// vcardMapping_data() must follow it. A property that is not listed here is never compared.
const QStringList PropertyNames = {QStringLiteral("CompanyName"),
                                   QStringLiteral("Title"),
                                   QStringLiteral("FirstName"),
                                   QStringLiteral("LastName"),
                                   QStringLiteral("BusinessAddressStreet"),
                                   QStringLiteral("BusinessAddressPostalCode"),
                                   QStringLiteral("BusinessAddressCity"),
                                   QStringLiteral("BusinessTelephoneNumber"),
                                   QStringLiteral("BusinessFaxNumber"),
                                   QStringLiteral("HomeAddressStreet"),
                                   QStringLiteral("HomeAddressPostalCode"),
                                   QStringLiteral("HomeAddressCity"),
                                   QStringLiteral("HomeTelephoneNumber"),
                                   QStringLiteral("HomeFaxNumber")};

// The properties an item fills, as "Name=value" lines in the order above.
QStringList filled(const ContactItem &item)
{
    QStringList out;
    // Empty properties are left out, so an exact comparison with the expected list also shows that
    // no other listed property was filled by mistake.
    for (const QString &n : PropertyNames)
        if (!item.property(n).isEmpty())
            out << n + u'=' + item.property(n);
    return out;
}

// Succeeds only if every byte was accepted. The QFile closes as the function returns, which
// flushes its buffer, so the caller can open the file by path straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Every test function, and every data row of one, runs between its own init() and cleanup() with a
// new data file. That is why a test may delete recipients or even replace the table without
// restoring it. A slot ending in _data supplies the rows for the slot of the same name.
class TestContactImport : public QObject
{
    Q_OBJECT

    testenv::ProgramFixture<> m_fx;
    // Held by pointer so that the connection can be created after the fixture is set up and
    // destroyed before it is torn down.
    std::unique_ptr<TTivra> m_db;

    QString path(const QString &name) const { return m_fx.path(name); }

private slots:
    void init();
    void cleanup();

    void vcardMapping_data();
    void vcardMapping();
    void vcardReader_data();
    void vcardReader();
    void brokenCardEndsFolderAfterEarlierCards();
    void folderOfFilesAndMissingFolder();
    void settingChoosesFolder();

    void csvLine_data();
    void csvLine();
    void csvDecoding();

    void contactsImportMapsAndSkips();
    void contactsImportFailureKeepsEarlierRecipients();
    void contactsImportCancelKeepsWhatWasAdded();
    void csvImportFiles();
    void csvImportOddInput();
    void csvImportOnServer();
    void siblingImport();
    void siblingImportWrongPasswordOrMissingTable();
    void failedStatementsStopAndRollBack_data();
    void failedStatementsStopAndRollBack();
};

void TestContactImport::init()
{
    // The fixture comes first because path() asks it where files go, and the data file below is
    // created at such a path.
    m_fx.setUp();
    m_db = std::make_unique<TTivra>();
    // A failed check in init() makes Qt Test skip the test function, so the tests can rely on m_db
    // being connected.
    QVERIFY(testenv::newDataFile(*m_db, path(QStringLiteral("data.zvd"))));
}

void TestContactImport::cleanup()
{
    // The connection goes first, while the fixture it was opened under still exists.
    m_db.reset();
    m_fx.tearDown();
}

void TestContactImport::vcardMapping_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("2.1 quoted-printable, folded, bare types")
        << "v21.vcf"
        << QStringList{"CompanyName=Bäckerei Müller",
                       "Title=Dr.",
                       "FirstName=Jürgen",
                       "LastName=Müller",
                       "BusinessAddressStreet=Hauptstraße 12",
                       "BusinessAddressPostalCode=50667",
                       "BusinessAddressCity=Köln",
                       "BusinessTelephoneNumber=0221 123456",
                       "BusinessFaxNumber=0221 123457"};
    // The semicolon in the company name must survive as part of the value, although the same
    // character separates the components of a name or an address. Business and home values must
    // also stay apart: 53111 Bonn is business, 53721 Siegburg is home.
    QTest::newRow("3.0 escapes, semicolon in a value, both addresses")
        << "v30.vcf"
        << QStringList{"CompanyName=Schmidt; Partner, Steuerberatung",
                       "Title=Frau",
                       "FirstName=Anna",
                       "LastName=Schmidt",
                       "BusinessAddressStreet=Am Markt 3, Hinterhaus",
                       "BusinessAddressPostalCode=53111",
                       "BusinessAddressCity=Bonn",
                       "BusinessTelephoneNumber=0228 555",
                       "HomeAddressStreet=Gartenweg 7",
                       "HomeAddressPostalCode=53721",
                       "HomeAddressCity=Siegburg",
                       "HomeTelephoneNumber=02241 777",
                       "HomeFaxNumber=02241 778"};
    // The expected numbers carry no "tel:" scheme, and there are no business lines at all: a home
    // address and home numbers must not spill over into the business properties.
    QTest::newRow("4.0 quoted parameters, tel URI, preferred number")
        << "v40.vcf"
        << QStringList{"Title=Herr",
                       "FirstName=Ömer",
                       "LastName=Yılmaz",
                       "HomeAddressStreet=Lindenallee 5",
                       "HomeAddressPostalCode=40210",
                       "HomeAddressCity=Düsseldorf",
                       "HomeTelephoneNumber=+49-211-200",
                       "HomeFaxNumber=+49-211-300"};
}

void TestContactImport::vcardMapping()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QList<VCard> cards;
    QString error;
    QVERIFY2(readVCards(readFixture(file), cards, &error), qPrintable(error));
    // Must precede cards.first(), which may not be called on an empty list; a failing QCOMPARE
    // leaves the function.
    QCOMPARE(cards.size(), 1);
    QCOMPARE(filled(ContactItem::fromVCard(cards.first())), expected);
}

void TestContactImport::vcardReader_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("lastNames"); // of the cards read

    // A complete card put in front of broken text in some rows below. It shows that cards read
    // before the error stay in the list even though the reader returns false.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Eins;;;;\r\nEND:VCARD\r\n";
    QTest::newRow("empty file") << QByteArray() << true << QStringList{};
    QTest::newRow("byte-order mark, lower case, blank lines")
        << QByteArray("\xEF\xBB\xBF\r\nbegin:vcard\nversion:3.0\nn:Klein;;;;\nend:vcard\n\n") << true
        << QStringList{"Klein"};
    // Zwei has a name but no END:VCARD, so only Eins may be delivered; an unfinished card is never
    // handed over.
    QTest::newRow("end missing") << QByteArray(card + "BEGIN:VCARD\r\nN:Zwei;;;;\r\n") << false
                                 << QStringList{"Eins"};
    QTest::newRow("end without begin") << QByteArray(card + "END:VCARD\r\n") << false << QStringList{"Eins"};
    QTest::newRow("begin inside a card")
        << QByteArray("BEGIN:VCARD\r\nBEGIN:VCARD\r\n") << false << QStringList{};
    // Here the good card follows the stray text and is still not read, so the reader stops at the
    // first error instead of looking for the next BEGIN.
    QTest::newRow("text outside a card") << QByteArray("Hallo\r\n" + card) << false << QStringList{};
    // In ISO-8859-1 the byte FC is ü, so "M=FCller" becomes "Müller" only if the quoted-printable
    // bytes are decoded with the charset named in the same property.
    QTest::newRow("latin-1 quoted-printable")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;;;;\r\n"
               "END:VCARD\r\n")
        << true << QStringList{"Müller"};
    // DF followed by "e" is not valid UTF-8, so the text has to be read as Windows-1252, where DF
    // is ß. The literal is split because "e" is a hex digit and would otherwise become part of the
    // \x escape.
    QTest::newRow("Windows-1252 bytes without charset")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Stra\xDF"
                      "e;;;;\r\nEND:VCARD\r\n")
        << true << QStringList{"Straße"};
    // The second line of the photo starts with a blank and so continues the first. Taken as a line
    // of its own it would have no colon, and the N field after it must still be found.
    QTest::newRow("base64 photo folded between fields")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\n SkZJRg==\r\n"
                      "N:Foto;;;;\r\nEND:VCARD\r\n")
        << true << QStringList{"Foto"};
}

void TestContactImport::vcardReader()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(QStringList, lastNames);
    QList<VCard> cards;
    QString error;
    QCOMPARE(readVCards(data, cards, &error), ok);
    // The error text must be set exactly when reading fails: a success leaves it empty and a
    // failure always gives a reason.
    QCOMPARE(error.isEmpty(), ok);
    QStringList names;
    for (const VCard &c : std::as_const(cards))
        names << ContactItem::fromVCard(c).property(QStringLiteral("LastName"));
    QCOMPARE(names, lastNames);
}

void TestContactImport::brokenCardEndsFolderAfterEarlierCards()
{
    ContactsFolder folder(fixture(QStringLiteral("broken.vcf")));
    QVERIFY(folder.Logon());
    QCOMPARE(folder.Count(), 3); // two good cards and the one that cannot be read
    QCOMPARE(folder.Item(1)->property(QStringLiteral("LastName")), QStringLiteral("Erste"));
    QCOMPARE(folder.Item(2)->property(QStringLiteral("LastName")), QStringLiteral("Zweite"));
    // The broken card takes up position 3 but yields null. A caller looping from 1 to Count()
    // therefore meets the failure instead of silently ending after two cards.
    QVERIFY(!folder.Item(3));
    QVERIFY2(folder.errorText().contains(QStringLiteral("Zeile 14")), qPrintable(folder.errorText()));
}

void TestContactImport::folderOfFilesAndMissingFolder()
{
    ContactsFolder folder(fixture(QStringLiteral("folder")));
    QVERIFY(folder.Logon());
    QCOMPARE(folder.Count(), 2); // notiz.txt is no card
    // Property names are looked up without regard to case: "lastname" here, "LASTNAME" below and
    // "LastName" elsewhere all reach the same value.
    QCOMPARE(folder.Item(1)->property(QStringLiteral("lastname")),
             QStringLiteral("Kollege")); // arbeit/ first
    QCOMPARE(folder.Item(2)->property(QStringLiteral("LASTNAME")), QStringLiteral("Freundin"));
    // Items count from 1, so 0 and Count() + 1 are both out of range and give null.
    QVERIFY(!folder.Item(0));
    QVERIFY(!folder.Item(3));

    ContactsFolder missing(path(QStringLiteral("gibt-es-nicht")));
    QVERIFY(!missing.Logon());

    // An unreadable file stops where it stands, after the files before it.
    QDir().mkpath(path(QStringLiteral("karten")));
    // Copies are used because the test takes away one file's permissions. Each of the two sources
    // holds exactly one card, as vcardMapping() checks.
    QVERIFY(QFile::copy(fixture(QStringLiteral("v30.vcf")), path(QStringLiteral("karten/a.vcf"))));
    QVERIFY(QFile::copy(fixture(QStringLiteral("v40.vcf")), path(QStringLiteral("karten/b.vcf"))));
    QFile::setPermissions(path(QStringLiteral("karten/b.vcf")), QFileDevice::Permissions());
    // A superuser can open the file despite the missing permissions. The probe detects that and
    // skips the rest, which could not fail as intended.
    if (QFile(path(QStringLiteral("karten/b.vcf"))).open(QIODevice::ReadOnly))
        QSKIP("running with rights that read every file");
    ContactsFolder locked(path(QStringLiteral("karten")));
    QVERIFY(locked.Logon());
    // The locked file counts as one item although its content is unknown: one card from a.vcf plus
    // one place for b.vcf. As with a broken card, that place yields null.
    QCOMPARE(locked.Count(), 2);
    QVERIFY(locked.Item(1));
    QVERIFY(!locked.Item(2));
}

void TestContactImport::settingChoosesFolder()
{
    QCOMPARE(ContactsFolder::locationFromSetting(QString()),
             QDir::homePath() + QStringLiteral("/.local/share/contacts"));
    // A setting of blanks only counts as not set. The check above pins the default to a literal
    // path, so comparing with defaultLocation() is enough here.
    QCOMPARE(ContactsFolder::locationFromSetting(QStringLiteral("  ")), ContactsFolder::defaultLocation());
    // A leading "~/" is replaced by the home directory, while an absolute path is taken as it
    // stands.
    QCOMPARE(ContactsFolder::locationFromSetting(QStringLiteral("~/Karten")),
             QDir::homePath() + QStringLiteral("/Karten"));
    QCOMPARE(ContactsFolder::locationFromSetting(QStringLiteral("/srv/k.vcf")), QStringLiteral("/srv/k.vcf"));
}

void TestContactImport::csvLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("extra");

    QTest::newRow("eight fields") << "F;Herr;Max Muster;Weg 1;Hof;12345 Ort;01;02"
                                  << QStringList{"F",   "Herr",      "Max Muster", "Weg 1",
                                                 "Hof", "12345 Ort", "01",         "02"}
                                  << false;
    // The result always has eight fields. Six are given here, so the last two are filled with
    // empty strings, and the empty fifth keeps its place instead of letting the city move up.
    QTest::newRow("six fields, fifth empty")
        << "F;Frau;Eva;Gasse 2;;99 Dorf" << QStringList{"F", "Frau", "Eva", "Gasse 2", "", "99 Dorf", "", ""}
        << false;
    QTest::newRow("empty line") << "" << QStringList(8, QString()) << false;
    // Quotes do not protect a separator: "A;B" in quotes is cut at its semicolon into two fields,
    // each keeping its own quote character.
    QTest::newRow("quotes belong to the value")
        << "\"A;B\";x" << QStringList{"\"A", "B\"", "x", "", "", "", "", ""} << false;
    // Three separators follow the eighth field, but nothing stands between or after them. No
    // content is lost, so this does not count as extra fields.
    QTest::newRow("padding separators")
        << "a;b;c;d;e;f;g;h;;;" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << false;
    // Here the ninth field holds "i", which is dropped, and the flag reports that loss.
    QTest::newRow("ninth field dropped")
        << "a;b;c;d;e;f;g;h;i" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << true;
}

void TestContactImport::csvLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QFETCH(bool, extra);
    const CsvFields f = splitCsvLine(line);
    QCOMPARE(QStringList(f.begin(), f.end()), fields);
    QCOMPARE(csvLineHasExtraFields(line), extra);
}

void TestContactImport::csvDecoding()
{
    const QString utf8 = decodeUtf8OrCp1252(readFixture(QStringLiteral("kunden_utf8.csv")));
    const QString ansi = decodeUtf8OrCp1252(readFixture(QStringLiteral("kunden_1252.csv")));
    QVERIFY(utf8.contains(QStringLiteral("Müller & Söhne;Herr;Jörg Weiß;Große Str. 1")));
    // The two fixtures differ only in one character, & against €. In Windows-1252 € is the single
    // byte 80, which UTF-8 does not allow on its own, so this also covers a character missing from
    // Latin-1.
    QCOMPARE(ansi, QString(utf8).replace(u'&', QStringLiteral("€")));
    // The byte-order mark is removed and not passed on as a first character, where it would end up
    // in the first company name.
    QCOMPARE(decodeUtf8OrCp1252("\xEF\xBB\xBF\xC3\xA4"), QStringLiteral("ä"));
    // Both kinds of line end are accepted, and the last one opens no further line. The empty line
    // in the middle is kept, so that positions in the list still match the line numbers in the
    // file.
    QCOMPARE(csvLines(QStringLiteral("a\r\nb\n\nc\r\n")), (QStringList{"a", "b", "", "c"}));
}

void TestContactImport::contactsImportMapsAndSkips()
{
    ContactsFolder folder(fixture(QStringLiteral("many.vcf")));
    ContactsImportResult r = importContacts(folder, *m_db);
    QVERIFY(r.connected);
    QCOMPARE(r.businessCount, 1);
    QCOMPARE(r.privateCount, 2);
    // The name is first name, blank, last name, and the city field is postal code, blank, city. A
    // missing first part leaves the blank in front, as in " Ohnevorname" and " Hagen". Double
    // quotes are stored as two single quotes.
    const QStringList expected = {
        // business before private; contact without any city skipped
        "Beide GmbH||Berta Beide||Firmenweg 1|45127 Essen||",
        "|| Ohnevorname||Dorfstr. 9| Hagen||",
        "||Zora ''Zo'' Zitat||Weg 1|89073 Ulm||",
    };
    QCOMPARE(importdb::recipients(*m_db), expected);

    // The second run finds all three as duplicates. That includes Zora, whose stored name has its
    // quotes replaced, so the comparison must use the stored form. Finding nothing new still
    // counts as connected.
    r = importContacts(folder, *m_db);
    QVERIFY(r.connected);
    QCOMPARE(r.businessCount + r.privateCount, 0);
    QCOMPARE(importdb::recipients(*m_db), expected);
}

void TestContactImport::contactsImportFailureKeepsEarlierRecipients()
{
    ContactsFolder broken(fixture(QStringLiteral("broken.vcf")));
    const ContactsImportResult r = importContacts(broken, *m_db);
    // A card that cannot be read turns connected to false even though the folder opened and two
    // recipients were stored, so the flag alone does not mean that nothing was added.
    QVERIFY(!r.connected);
    QCOMPARE(importdb::recipients(*m_db),
             (QStringList{"||Eva Erste||Eins 1|24103 Kiel||", "||Zoe Zweite||Zwei 2|24103 Kiel||"}));

    ContactsFolder missing(path(QStringLiteral("nichts")));
    QVERIFY(!importContacts(missing, *m_db).connected);
    QCOMPARE(importdb::recipients(*m_db).size(), 2);
}

void TestContactImport::contactsImportCancelKeepsWhatWasAdded()
{
    // Each card has its own last name, or the duplicate rule would drop it, and a city, without
    // which a contact is skipped. So all 300 would be added if nothing stopped the import.
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += "BEGIN:VCARD\nVERSION:3.0\nN:Nr" + QByteArray::number(i) +
                ";;;;\nADR;TYPE=HOME:;;Weg;Ort;;1;\nEND:VCARD\n";
    QVERIFY(writeFile(path(QStringLiteral("viele.vcf")), many));
    ContactsFolder folder(path(QStringLiteral("viele.vcf")));
    QList<int> seen;
    // The callback returns true to go on. It first returns false when done reaches 120, and
    // exactly those 120 recipients must remain.
    const ContactsImportResult r = importContacts(folder, *m_db, [&seen](int done, int total) {
        seen << total;
        return done < 120;
    });
    QVERIFY(r.connected);
    QVERIFY(r.cancelled);
    QCOMPARE(r.privateCount, 120);
    // The total is already complete at the first call, so a progress display can rely on it from
    // the start.
    QCOMPARE(seen.first(), 300);
    // Committed: another connection to the file sees them too.
    TTivra other;
    QVERIFY(other.CreateDBConnection(db_MSAccess, path(QStringLiteral("data.zvd")), {}, {}, {}, false, false,
                                     importdb::OwnPassword, false));
    QCOMPARE(importdb::recipients(other).size(), 120);
}

void TestContactImport::csvImportFiles()
{
    // Street and addition change places: the file has the street fourth and the addition fifth,
    // while recipients() prints zusatz before strasse.
    const QStringList utf8Rows = {
        "Firma|Anrede|Name|Zusatzangaben|Straße|Ort|Telefon|Telefax", // a header line is a contact like any
                                                                      // other
        "Müller & Söhne|Herr|Jörg Weiß|Hof|Große Str. 1|12345 Groß-Gerau|0611 1|0611 2",
        "|Frau|Eva ''Evi'' Groß||Kleiner Weg 2|34567 Überlingen||",
    };
    CsvImportResult r = importCsvFile(fixture(QStringLiteral("kunden_utf8.csv")), *m_db);
    QCOMPARE(r.status, CsvImportResult::Status::Imported);
    QCOMPARE(r.count, 3);
    QCOMPARE(importdb::recipients(*m_db), utf8Rows);

    // The same people from a Windows-1252 file are duplicates except where the company differs...
    r = importCsvFile(fixture(QStringLiteral("kunden_1252.csv")), *m_db);
    QCOMPARE(r.count, 0); // ...which the rule ignores: name and street decide
    QCOMPARE(importdb::recipients(*m_db), utf8Rows);

    // The table is emptied first, since otherwise the duplicate rule would reject the Windows-1252
    // rows and their text would never reach the database.
    QVERIFY(m_db->DB_Delete(QStringLiteral("DELETE * FROM empfaenger")));
    r = importCsvFile(fixture(QStringLiteral("kunden_1252.csv")), *m_db);
    QCOMPARE(r.count, 3);
    QCOMPARE(importdb::recipients(*m_db).at(1),
             QStringLiteral("Müller € Söhne|Herr|Jörg Weiß|Hof|Große Str. 1|12345 Groß-Gerau|0611 1|0611 2"));
}

void TestContactImport::csvImportOddInput()
{
    // Twice the same contact: added once; an empty line and one of separators and
    // blanks only hold no recipient; a long line keeps its first eight fields.
    QVERIFY(writeFile(
        path(QStringLiteral("odd.csv")),
        "A;;Anna;Weg 1\r\n\r\nA;;Anna;Weg 1\r\n; ;;\t;\r\nB;;Bea;Weg 2;;;;;Rest;mehr\r\nC;;Ce;Weg \\3\r\n"));
    CsvImportResult r = importCsvFile(path(QStringLiteral("odd.csv")), *m_db);
    QCOMPARE(r.status, CsvImportResult::Status::Imported);
    QCOMPARE(r.count, 3);
    // Line numbers start at 1 and include skipped lines. Bea's line is the fifth in the file
    // though only the second contact stored; its ninth and tenth fields, "Rest" and "mehr", are
    // dropped.
    QCOMPARE(r.longLines, QList<int>{5});
    QCOMPARE(importdb::recipients(*m_db),
             (QStringList{"A||Anna||Weg 1|||", "B||Bea||Weg 2|||", "C||Ce||Weg \\3|||"}));

    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one, after four bytes.
    QVERIFY(writeFile(path(QStringLiteral("tabelle.csv")), QByteArray("PK\x03\x04\0\0binary", 12)));
    r = importCsvFile(path(QStringLiteral("tabelle.csv")), *m_db);
    QCOMPARE(r.status, CsvImportResult::Status::NotText);
    QCOMPARE(r.count, 0);

    r = importCsvFile(path(QStringLiteral("fehlt.csv")), *m_db);
    QCOMPARE(r.status, CsvImportResult::Status::Unreadable);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(importdb::recipients(*m_db).size(), 3);
}

void TestContactImport::csvImportOnServer()
{
    REQUIRE_MYSQL(server);
    TTivra db;
    db.SetDBType(db_MYSQL);
    db.SetDBDataSource(server.server());
    db.SetDBInitialDB(server.database);
    db.SetDBUsername(server.user);
    db.SetDBPassword(server.password);
    // Messages are allowed on this connection, which gives the later check for an empty message
    // list its meaning.
    db.SetDBCanShowMSG(true);
    QVERIFY(db.CreateDBConnection());
    // A check that fails further down leaves the function before the final DROP, so a table from
    // an earlier run may still be there.
    db.DB_Command(QStringLiteral("DROP TABLE IF EXISTS empfaenger"));
    QVERIFY(db.DB_Command(QStringLiteral(
        "CREATE TABLE empfaenger (id INT AUTO_INCREMENT PRIMARY KEY, firma TEXT, anrede TEXT, name TEXT, "
        "zusatz TEXT, strasse TEXT, ort TEXT, fon TEXT, fax TEXT) CHARACTER SET utf8mb4")));
    // A backslash before the closing quote would end the literal early without the layer's quoting.
    QVERIFY(writeFile(path(QStringLiteral("server.csv")),
                      "Firma \\;Herr;Max \"Mäx\" Muster\\;Weg 1\\;;1 Ort\r\nFirma \\;Herr;Max \"Mäx\" "
                      "Muster\\;Weg 1\\\r\n"));
    // Both lines name the same person and street, each ending in a backslash. A count of 1 shows
    // that the duplicate query quotes the backslash correctly as well as the insert.
    const CsvImportResult r = importCsvFile(path(QStringLiteral("server.csv")), db);
    QCOMPARE(r.count, 1);
    QCOMPARE(importdb::recipients(db), QStringList{"Firma \\|Herr|Max ''Mäx'' Muster\\||Weg 1\\|1 Ort||"});
    QVERIFY(m_fx.dialogs().messages().isEmpty());

    // The server's collation would call these one person; the embedded file never did.
    QVERIFY(writeFile(path(QStringLiteral("umlaute.csv")),
                      ";Herr;Jörg Müller;Weg 2\r\n;Herr;Jörg Muller;Weg 2\r\n;Herr;jörg müller;Weg 2\r\n"
                      ";Herr;Jörg Müller;Weg 2 \r\n;Herr;Jörg Müller;Weg 2\r\n"));
    // Five lines, four recipients: ü against u, capital against small letters and a trailing blank
    // in the street each make a different contact. Only the last line, an exact repeat of the
    // first, is dropped.
    QCOMPARE(importCsvFile(path(QStringLiteral("umlaute.csv")), db).count, 4);
    db.DB_Command(QStringLiteral("DROP TABLE empfaenger"));
}

void TestContactImport::siblingImport()
{
    using importdb::Customer;
    const QString file = path(QStringLiteral("data.zvk"));
    // The values follow the field order of Customer: k3 becomes the company, k4 the name, k5 the
    // street, frei the addition, and plz with k6 the city. The third customer has NULL in several
    // columns, which must arrive as empty text.
    QVERIFY(importdb::makeSiblingFile(
        file, QStringLiteral("pelican"),
        {Customer{"Holz \"Eiche\" KG", "Hans Holz", "Waldweg 1", "Halle 2", "06108", "Halle", "0345 1",
                  "NULL"},
         Customer{"Holz \"Eiche\" KG", "Hans Holz", "Anderswo 9", "", "06108", "Halle", "", ""},
         Customer{"", "Petra Privat", "NULL", "NULL", "NULL", "Leipzig", "0341 2", "0341 3"}}));

    TTivra sibling;
    SiblingImportResult r = importSiblingFile(*m_db, sibling, file, QStringLiteral("pelican"), false);
    QVERIFY(r.opened);
    // The streets of these two differ, "Waldweg 1" and "Anderswo 9", yet they count as one. The
    // rule here is not that of the CSV import, where name and street decide.
    QCOMPARE(r.count, 2); // the second customer of the same company and name is a duplicate
    // The import closes the connection it was given, so the same object can be passed in again
    // below.
    QVERIFY(!sibling.IsDBConnect());
    const QStringList expected = {"Holz ''Eiche'' KG||Hans Holz|Halle 2|Waldweg 1|06108 Halle|0345 1|",
                                  "||Petra Privat||| Leipzig|0341 2|0341 3"};
    QCOMPARE(importdb::recipients(*m_db), expected);

    r = importSiblingFile(*m_db, sibling, file, QStringLiteral("pelican"), false);
    // The stored company has its double quotes replaced while the source still has the originals;
    // the repeat is recognised all the same.
    QCOMPARE(r.count, 0);

    // The network entry writes the city alone.
    QVERIFY(m_db->DB_Delete(QStringLiteral("DELETE * FROM empfaenger")));
    // With the last argument true, the first customer's city is stored as "Halle" instead of
    // "06108 Halle".
    r = importSiblingFile(*m_db, sibling, file, QStringLiteral("pelican"), true);
    QCOMPARE(r.count, 2);
    QCOMPARE(importdb::recipients(*m_db).at(0),
             QStringLiteral("Holz ''Eiche'' KG||Hans Holz|Halle 2|Waldweg 1|Halle|0345 1|"));
}

void TestContactImport::siblingImportWrongPasswordOrMissingTable()
{
    const QString file = path(QStringLiteral("other.zvk"));
    QVERIFY(importdb::makeSiblingFile(file, QStringLiteral("pelican"),
                                      {importdb::Customer{"F", "N", "S", "", "1", "O", "", ""}}));
    TTivra sibling;
    // The messages show paths with the platform's own separators, so the expected text has to be
    // built the same way.
    const auto shown = [this](const char *name) {
        return QDir::toNativeSeparators(path(QString::fromLatin1(name)));
    };
    SiblingImportResult r = importSiblingFile(*m_db, sibling, file, QStringLiteral("falsch"), false);
    QVERIFY(!r.opened);
    QCOMPARE(r.count, 0);
    // Only the beginning is compared, which leaves room for further detail after the sentence. The
    // message for a missing file below is compared as a whole.
    QVERIFY2(r.error.startsWith(u"Die Datei \""_qs + shown("other.zvk") +
                                u"\" kann nicht geöffnet werden: das Kennwort passt nicht oder die Datei ist "
                                "beschädigt."_qs),
             qPrintable(r.error));
    QVERIFY(!sibling.IsDBConnect());

    r = importSiblingFile(*m_db, sibling, path(QStringLiteral("fehlt.zvk")), QStringLiteral("pelican"),
                          false);
    QVERIFY(!r.opened);
    QCOMPARE(r.error, u"Die Datei \""_qs + shown("fehlt.zvk") + u"\" gibt es nicht."_qs);
    QVERIFY(!QFile::exists(path(QStringLiteral("fehlt.zvk")))); // never created

    // A database of the right kind without the customer table is no empty import.
    r = importSiblingFile(*m_db, sibling, path(QStringLiteral("data.zvd")), importdb::OwnPassword, false);
    // This is the test's own data file, opened with its correct password. Opening therefore
    // succeeds and only reading the customers fails, so a caller must look at error as well as
    // opened.
    QVERIFY(r.opened);
    QCOMPARE(r.count, 0);
    QVERIFY2(
        r.error.startsWith(u"Die Kundendaten in \""_qs + shown("data.zvd") +
                           u"\" können nicht gelesen werden: die Datei enthält keine Kundentabelle oder ist "
                           "beschädigt."_qs),
        qPrintable(r.error));
    QVERIFY(!sibling.IsDBConnect());
    QVERIFY(importdb::recipients(*m_db).isEmpty());
    // All three failures are reported through the result alone; the import opens no dialog itself.
    QVERIFY(m_fx.dialogs().messages().isEmpty());
}

void TestContactImport::failedStatementsStopAndRollBack_data()
{
    // The statements run in order on the test's connection. SQLite refuses to insert into a plain
    // view, which gives the first row. A view whose table was dropped fails on every SELECT, the
    // second. In the third, the value 99 has no parent row, which a deferred foreign key notices
    // only at COMMIT.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("error");
    // The recipients can be read but not written.
    QTest::newRow("insert refused")
        << QStringList{u"ALTER TABLE empfaenger RENAME TO empfaenger_alt"_qs,
                       u"CREATE VIEW empfaenger AS SELECT * FROM empfaenger_alt"_qs}
        << u"Der Empfänger \"Anna\" konnte nicht gespeichert werden!"_qs;
    // The duplicate query fails: its previous result must not decide.
    QTest::newRow("duplicate query fails")
        << QStringList{u"ALTER TABLE empfaenger RENAME TO empfaenger_alt"_qs, u"CREATE TABLE weg (x TEXT)"_qs,
                       u"CREATE VIEW empfaenger AS SELECT * FROM weg"_qs, u"DROP TABLE weg"_qs}
        << u"Die vorhandenen Empfänger konnten nicht gelesen werden!"_qs;
    // Every insert is fine, the COMMIT is refused (a deferred constraint).
    QTest::newRow("commit refused")
        << QStringList{u"PRAGMA foreign_keys=ON"_qs, u"CREATE TABLE eltern (id INTEGER PRIMARY KEY)"_qs,
                       u"CREATE TABLE kinder (ref INTEGER REFERENCES eltern(id) DEFERRABLE INITIALLY DEFERRED)"_qs,
                       u"CREATE TRIGGER verweis AFTER INSERT ON empfaenger BEGIN INSERT INTO kinder (ref) "
                       u"VALUES "
                       "(99); END"_qs}
        << u"Die importierten Empfänger konnten nicht gespeichert werden!"_qs;
}

// A statement the database refuses stops the import with the reason; the
// rows of the open batch are rolled back, so the connection is in no
// transaction afterwards and the count is what is really stored.
void TestContactImport::failedStatementsStopAndRollBack()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, error);
    QVERIFY(writeFile(path(QStringLiteral("zwei.csv")), "A;;Anna;Weg 1\r\nB;;Bea;Weg 2\r\n"));
    for (const QString &sql : setup)
        QVERIFY2(m_db->DB_Command(sql), qPrintable(sql));

    const CsvImportResult r = importCsvFile(path(QStringLiteral("zwei.csv")), *m_db);
    // The status speaks only of the file, which was readable text. Whether the rows were stored is
    // told by databaseError and count.
    QCOMPARE(r.status, CsvImportResult::Status::Imported);
    QVERIFY2(r.databaseError.startsWith(error), qPrintable(r.databaseError));
    // In the commit row both inserts succeeded before the refusal, so a count kept while inserting
    // would say 2; it has to go back to 0.
    QCOMPARE(r.count, 0);
    // Not left inside a transaction: a new one can begin.
    QVERIFY(m_db->DB_Command(QStringLiteral("BEGIN")));
    // SQLite refuses a BEGIN inside an open transaction, so the one above proves that none was
    // left. This closes it again.
    QVERIFY(m_db->DB_Command(QStringLiteral("ROLLBACK")));
    // Only this row leaves empfaenger a real table into which rows were inserted. In the duplicate
    // query row the view cannot be read, and recipients() would return "SELECT failed" instead of
    // an empty list.
    if (QTest::currentDataTag() == QLatin1String("commit refused"))
        QCOMPARE(importdb::recipients(*m_db), QStringList());
}

// The test class is declared in this source file, so its moc output has to be included after it;
// otherwise its meta-object code would be missing when linking.
QTEST_MAIN(TestContactImport)
#include "tst_import.moc"
