#include "schema.h"

#include "archivesql.h"
#include "germanorder.h"
#include "likeindex.h"
#include "searchslices.h"
#include "serverquery.h"
#include "sqlcipherprovider.h"
#include "startupstatus.h"
#include "tivra.h"
#include "tivraconnect.h"

#include <functional>
#include <optional>
#include <QRegularExpression>

namespace notella
{
namespace
{
const char *const markerTable =
    " ([id] AUTOINCREMENT , [gruppe] text, CONSTRAINT [Index1] PRIMARY KEY ([id]));";

QString createMarker(const char *name)
{
    return QStringLiteral("CREATE TABLE ") + QString::fromLatin1(name) + QString::fromLatin1(markerTable);
}

const QStringList defaultFolders = {QStringLiteral("Allgemein"), QStringLiteral("Privates"),
                                    QStringLiteral("Bewerbungen"), QStringLiteral("Geschäftliches"),
                                    QStringLiteral("Versicherung")};

struct Call {
    bool update; // DB_Update rather than DB_Command
    QString sql;
};

void run(TTivra &t, const QList<Call> &calls)
{
    for (const Call &c : calls) {
        if (c.update)
            t.DB_Update(c.sql);
        else
            t.DB_Command(c.sql);
    }
}

Call cmd(const QString &sql)
{
    return {false, sql};
}

Call upd(const QString &sql)
{
    return {true, sql};
}
} // namespace

void UpgradeSchema(TTivra &t, const QString &updateV03Statement)
{
    if (!t.ISTable(QStringLiteral("Update_v01")))
        run(t, {cmd(createMarker("Update_v01")),
                cmd(QStringLiteral("ALTER TABLE absender ADD COLUMN firma TEXT")),
                upd(QStringLiteral("UPDATE absender SET firma=\"\" ")),
                cmd(QStringLiteral("ALTER TABLE empfaenger ADD COLUMN firma TEXT")),
                cmd(QStringLiteral("ALTER TABLE empfaenger ADD COLUMN anrede TEXT")),
                upd(QStringLiteral("UPDATE empfaenger SET firma=\"\"")),
                upd(QStringLiteral("UPDATE empfaenger SET anrede=\"\"")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN a0 TEXT")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN e0 TEXT")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN anredeempf TEXT")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN anlagen TEXT")),
                upd(QStringLiteral("UPDATE dokumente SET a0=\"\", e0=\"\", anlagen=\"\""))});

    if (!t.ISTable(QStringLiteral("schubkasten"))) {
        QList<Call> calls = {cmd(createMarker("schubkasten")),
                             cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN schuber TEXT")),
                             upd(QStringLiteral("UPDATE dokumente SET schuber=\"Allgemein\""))};
        for (const QString &folder : defaultFolders)
            calls.append(cmd(QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES(\"%1\")").arg(folder)));
        run(t, calls);
    }

    if (!t.ISTable(QStringLiteral("Update_v02")))
        run(t, {cmd(createMarker("Update_v02")),
                cmd(QStringLiteral("ALTER TABLE absender ADD COLUMN freitext TEXT")),
                upd(QStringLiteral("UPDATE absender SET freitext=\"\" ")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN freitext TEXT")),
                upd(QStringLiteral("UPDATE dokumente SET freitext=\"\""))});

    if (!t.ISTable(QStringLiteral("Update_v02_01")))
        run(t, {cmd(createMarker("Update_v02_01")),
                cmd(QStringLiteral("ALTER TABLE absender ADD COLUMN sonstiges TEXT")),
                upd(QStringLiteral("UPDATE absender SET sonstiges=\"\" ")),
                cmd(QStringLiteral("ALTER TABLE absender ADD COLUMN bank TEXT")),
                upd(QStringLiteral("UPDATE absender SET bank=\"\" ")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN sonstiges TEXT")),
                upd(QStringLiteral("UPDATE dokumente SET sonstiges=\"\"")),
                cmd(QStringLiteral("ALTER TABLE dokumente ADD COLUMN bank TEXT")),
                upd(QStringLiteral("UPDATE dokumente SET bank=\"\""))});

    if (!t.ISTable(QStringLiteral("Update_v03")))
        t.DB_Command(updateV03Statement);

    if (t.DBType() != db_MYSQL)
        addLocalArchiveTables(t);
    if (t.DBType() == db_MYSQL && !t.ISTable(notella::archive::serverListMarker()))
        addServerListTable(t);

    if (t.DBType() == db_MYSQL && t.ISTable(notella::archive::serverListMarker())) {
        if (!t.ISTable(notella::archive::serverSortKeyMarker()))
            addServerSortKey(t);
        if (!t.ISTable(serverSignatureIndexMarker()))
            addServerSignatureIndex(t);
        if (!t.ISTable(notella::archive::serverSliceMarker()))
            addServerSearchSlices(t);
    }
}

void addLocalArchiveTables(TTivra &t)
{
    TTivraConnect *connection = t.DBConnection();
    auto *provider = connection ? dynamic_cast<SqlCipherProvider *>(connection->OleConnect.get()) : nullptr;
    sqlite3 *db = provider ? provider->handle() : nullptr;
    if (!db)
        return;
    const bool order = GermanOrder::ListOrder::current(db);
    const bool pictures = LikeIndex::current(db);
    if (order && pictures)
        return;
    // One key and one picture per letter: with many letters this takes a while, once.
    setStartupStatus(QStringLiteral("Die Aktenliste wird einmalig angelegt ..."));
    // Without them the archive sorts and searches every letter, as before.
    if (!order)
        GermanOrder::ListOrder::build(db);
    if (!pictures)
        LikeIndex::build(db);
}

// The guard table that tells a server step is done.
static QString serverGuard(const QString &name)
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (id INT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4")
        .arg(name);
}

// Drops the list's triggers, so that the step can make them afresh or leave none behind.
static QStringList dropListTriggers()
{
    QStringList out;
    for (const char *name : {"neu", "nachher", "weg"})
        out << QStringLiteral("DROP TRIGGER IF EXISTS dokumente_liste_") + QLatin1String(name);
    return out;
}

QStringList serverListStatements()
{
    using notella::archive::serverSearchText;
    const QString list =
        QStringLiteral("REPLACE INTO dokumente_liste (id, schuber, e0, e1, datum, betreff) VALUES "
                       "(NEW.id, NEW.schuber, NEW.e0, NEW.e1, NEW.datum, NEW.betreff); ");
    const QString checksum = QStringLiteral("SHA2(%1, 256)").arg(serverSearchText(QStringLiteral("NEW.")));
    const QString drop = QStringLiteral("DELETE FROM dokumente_liste WHERE id = OLD.id; "
                                        "DELETE FROM dokumente_suche WHERE id = OLD.id; ");
    return QStringList{
               QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS dokumente_liste (id INT PRIMARY KEY, schuber TEXT, e0 TEXT, "
                   "e1 TEXT, datum TEXT, betreff TEXT, INDEX dokumente_liste_schuber (schuber(64))) "
                   "CHARACTER SET utf8mb4"),
               QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS dokumente_suche (id INT PRIMARY KEY, pruefsumme CHAR(64), "
                   "signatur VARBINARY(512)) CHARACTER SET utf8mb4"),
           } +
           dropListTriggers() +
           QStringList{
               QStringLiteral(
                   "CREATE TRIGGER dokumente_liste_neu AFTER INSERT ON dokumente FOR EACH ROW BEGIN ") +
                   list +
                   QStringLiteral("REPLACE INTO dokumente_suche (id, pruefsumme) VALUES (NEW.id, %1); END")
                       .arg(checksum),
               // A letter moved to another folder keeps its signature: only a changed text loses it.
               QStringLiteral(
                   "CREATE TRIGGER dokumente_liste_nachher AFTER UPDATE ON dokumente FOR EACH ROW BEGIN "
                   "IF OLD.id <> NEW.id THEN ") +
                   drop + QStringLiteral("END IF; ") + list +
                   QStringLiteral("INSERT INTO dokumente_suche (id, pruefsumme) VALUES (NEW.id, %1) ON "
                                  "DUPLICATE KEY UPDATE "
                                  "signatur = IF(pruefsumme = VALUES(pruefsumme), signatur, NULL), "
                                  "pruefsumme = VALUES(pruefsumme); END")
                       .arg(checksum),
               QStringLiteral(
                   "CREATE TRIGGER dokumente_liste_weg AFTER DELETE ON dokumente FOR EACH ROW BEGIN ") +
                   drop + QStringLiteral("END"),
               // After the triggers: a letter saved meanwhile is already there and is kept.
               QStringLiteral(
                   "INSERT IGNORE INTO dokumente_liste (id, schuber, e0, e1, datum, betreff) SELECT id, "
                   "schuber, e0, "
                   "e1, datum, betreff FROM dokumente"),
               QStringLiteral("INSERT IGNORE INTO dokumente_suche (id, pruefsumme) SELECT id, SHA2(%1, 256) "
                              "FROM dokumente")
                   .arg(serverSearchText(QString())),
               // Last, so that an interrupted step runs again and the list is used only when complete.
               serverGuard(notella::archive::serverListMarker()),
           };
}

// Runs a step on the list table on a connection of its own that shows no
// messages (a server that refuses triggers or changes is no error the user
// has to read at every start), under a lock on the server, so that two
// workstations starting at once do not build it twice over.
static void underListLock(TTivra &main, const std::function<void(TTivra &)> &step)
{
    TTivra t;
    if (!t.CreateDBConnection(notella::archive::quietConnection(main.DBConnectionOpt())))
        return;
    if (t.DB_SELECT(QStringLiteral("SELECT GET_LOCK('notella_liste', 60) AS frei")) &&
        t.Recordset.GetValue(0, QStringLiteral("frei")) == u"1") {
        step(t);
        t.DB_SELECT(QStringLiteral("SELECT RELEASE_LOCK('notella_liste') AS frei"));
    }
    t.FreeDBConnection();
}

void addServerListTable(TTivra &main)
{
    underListLock(main, [](TTivra &t) {
        if (!t.ISTable(notella::archive::serverListMarker())) {
            // Filling reads every letter once: with many letters this takes a while, once.
            setStartupStatus(QStringLiteral("Die Aktenliste des Servers wird einmalig angelegt ..."));
            for (const QString &sql : serverListStatements()) {
                if (!t.DB_Command(sql)) {
                    // Without the right to create triggers the list could fall behind other
                    // workstations' writes; the archive then reads the letters table as before.
                    for (const QString &drop : dropListTriggers())
                        t.DB_Command(drop);
                    t.DB_Command(QStringLiteral("DROP TABLE IF EXISTS dokumente_liste, dokumente_suche"));
                    break;
                }
            }
        }
    });
}

QString serverSortKeyStatement(const QString &collation)
{
    // `ordner` holds the folder name in the collation of `schuber`, so that
    // `ordner = name` finds exactly the letters `schuber = name` finds; a name
    // too long for it is held as NULL and its folder read as before.
    return QStringLiteral("ALTER TABLE dokumente_liste ADD COLUMN ordner VARCHAR(%1) COLLATE %2 AS "
                          "(IF(CHAR_LENGTH(schuber) <= %1, schuber, NULL)) STORED, ADD COLUMN sk "
                          "VARBINARY(64) AS (%3) STORED, ADD INDEX dokumente_liste_ordner (ordner, sk, id), "
                          "ADD INDEX dokumente_liste_sk (sk, id)")
        .arg(notella::archive::ServerFolderChars)
        .arg(collation, notella::archive::serverSortKey(QStringLiteral("e0")));
}

void addServerSortKey(TTivra &main)
{
    underListLock(main, [](TTivra &t) {
        const auto columnCollation = [&t](const char *column) -> std::optional<QString> {
            if (!t.DB_SELECT(
                    QStringLiteral("SELECT COLLATION_NAME AS sortierung FROM information_schema.COLUMNS "
                                   "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'dokumente_liste' "
                                   "AND COLUMN_NAME = '%1'")
                        .arg(QLatin1String(column))) ||
                t.Recordset.Rows() != 1)
                return std::nullopt;
            return t.Recordset.GetValue(0, QStringLiteral("sortierung"));
        };
        if (!t.ISTable(notella::archive::serverSortKeyMarker())) {
            // One ALTER TABLE: it is made completely or not at all, so a column
            // that exists tells that only the guard is missing.
            bool done = columnCollation("sk").has_value();
            if (!done) {
                static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
                const std::optional<QString> collation = columnCollation("schuber");
                if (collation && name.match(*collation).hasMatch()) {
                    // Computing every letter's key rebuilds the table: with many letters this takes a while,
                    // once.
                    setStartupStatus(
                        QStringLiteral("Die Aktenliste des Servers wird einmalig neu sortiert ..."));
                    done = t.DB_Command(serverSortKeyStatement(*collation));
                }
            }
            if (done)
                t.DB_Command(serverGuard(notella::archive::serverSortKeyMarker()));
        }
    });
}

QString serverSignatureIndexMarker()
{
    return QStringLiteral("Update_v06");
}

void addServerSignatureIndex(TTivra &main)
{
    underListLock(main, [](TTivra &t) {
        if (t.ISTable(serverSignatureIndexMarker()))
            return;
        // An index that exists tells that only the guard is missing.
        bool done =
            t.DB_SELECT(QStringLiteral(
                "SELECT COUNT(*) AS n FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                "DATABASE() AND TABLE_NAME = 'dokumente_suche' AND INDEX_NAME = 'dokumente_suche_offen'")) &&
            t.Recordset.GetValue(0, QStringLiteral("n")).toInt() > 0;
        if (!done) {
            // Reads every signature once: with many letters this takes a while, once.
            setStartupStatus(QStringLiteral("Die Suche des Servers wird einmalig vorbereitet ..."));
            done = t.DB_Command(
                QStringLiteral("ALTER TABLE dokumente_suche ADD INDEX dokumente_suche_offen (signatur(1))"));
        }
        if (done)
            t.DB_Command(serverGuard(serverSignatureIndexMarker()));
    });
}

void addServerSearchSlices(TTivra &main)
{
    underListLock(main, [](TTivra &t) {
        if (t.ISTable(notella::archive::serverSliceMarker()))
            return;
        // One ALTER TABLE: a column that exists tells that only the guard is missing.
        bool done = t.DB_SELECT(QStringLiteral(
                        "SELECT COUNT(*) AS n FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                        "DATABASE() AND TABLE_NAME = 'dokumente_suche' AND COLUMN_NAME = 'ungeschnitten'")) &&
                    t.Recordset.GetValue(0, QStringLiteral("n")).toInt() > 0;
        if (!done) {
            // Computes the mark of every letter once: with many letters this takes a while, once.
            setStartupStatus(QStringLiteral("Die Suche des Servers wird einmalig vorbereitet ..."));
            done =
                t.DB_Command(
                    QStringLiteral("CREATE TABLE IF NOT EXISTS dokumente_suche_scheiben (bit SMALLINT "
                                   "NOT NULL, block INT NOT NULL, bits VARBINARY(%1) NOT NULL, "
                                   "PRIMARY KEY (bit, block))")
                        .arg(notella::archive::SliceLetters / 8)) &&
                t.DB_Command(QStringLiteral(
                    "ALTER TABLE dokumente_suche ADD COLUMN geschnitten CHAR(64), ADD COLUMN ungeschnitten "
                    "TINYINT AS (NOT (geschnitten <=> pruefsumme)) VIRTUAL, ADD INDEX "
                    "dokumente_suche_ungeschnitten (ungeschnitten)"));
        }
        if (done)
            t.DB_Command(serverGuard(notella::archive::serverSliceMarker()));
    });
}

QStringList currentSchemaStatements()
{
    QStringList s = {
        QStringLiteral("CREATE TABLE absender ([id] AUTOINCREMENT, [firma] text, [name] text, [zusatz] text, "
                       "[strasse] text, [ort] text, [fon] text, [fax] text, [freitext] text, [bank] text, "
                       "[sonstiges] text, CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))"),
        QStringLiteral(
            "CREATE TABLE empfaenger ([id] AUTOINCREMENT, [firma] text, [anrede] text, [name] text, "
            "[zusatz] text, [strasse] text, [ort] text, [fon] text, [fax] text, "
            "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))"),
        QStringLiteral(
            "CREATE TABLE dokumente ([id] AUTOINCREMENT, [datum] text, [warum] text, [betreff] text, "
            "[ort] text, [anrede] text, [nachricht] memo, [gruss] text, [unter] text, "
            "[a1] text, [a2] text, [a3] text, [a4] text, [a5] text, [a6] text, "
            "[e1] text, [e2] text, [e3] text, [e4] text, [e5] text, [e6] text, "
            "[a0] text, [e0] text, [anredeempf] text, [anlagen] text, [schuber] text, "
            "[freitext] text, [sonstiges] text, [bank] text, CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))"),
        createMarker("schubkasten"),
        createMarker("Update_v01"),
        createMarker("Update_v02"),
        createMarker("Update_v02_01"),
        createMarker("Update_v03"),
        // The archive lists a folder's (or all) letters ordered by recipient:
        // these two indexes hold every listed column, so a list is read from
        // the index alone instead of reading every letter with its message.
        // The duplicate checks look letters up by subject; the address books
        // and imports look people up by name.
        QStringLiteral("CREATE INDEX dokumente_schuber ON dokumente (schuber, e0, e1, datum, betreff)"),
        QStringLiteral("CREATE INDEX dokumente_empfaenger ON dokumente (e0, e1, datum, betreff)"),
        QStringLiteral("CREATE INDEX dokumente_betreff ON dokumente (betreff)"),
        QStringLiteral("CREATE INDEX absender_name ON absender (name)"),
        QStringLiteral("CREATE INDEX empfaenger_name ON empfaenger (name)"),
    };
    for (const QString &folder : defaultFolders)
        s.append(QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES(\"%1\")").arg(folder));
    return s;
}

} // namespace notella
