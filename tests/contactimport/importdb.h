#pragma once
// A sibling data file with a customer table, and the recipients read back as text.

#include "programfixture.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QFile>
#include <QStringList>
#include <QtTest>

namespace importdb
{

inline const QString OwnPassword = testenv::DataFilePassword;

// Every recipient in insertion order as "firma|anrede|name|zusatz|strasse|ort|fon|fax".
inline QStringList recipients(TTivra &t)
{
    QStringList out;
    if (!t.DB_SELECT(QStringLiteral("SELECT * FROM empfaenger ORDER BY id")))
        return {QStringLiteral("SELECT failed")};
    for (int r = 0; r < t.Recordset.Rows(); ++r) {
        QStringList v;
        for (const char *c : {"firma", "anrede", "name", "zusatz", "strasse", "ort", "fon", "fax"})
            v << t.Recordset.GetValue(r, QString::fromLatin1(c));
        out << v.join(u'|');
    }
    return out;
}

struct Customer {
    QString k3, k4, k5, frei, plz, k6, fon, fax; // fax "NULL": no value
};

// A sibling data file: the customer table with the columns the import reads among others.
inline bool makeSiblingFile(const QString &file, const QString &password, const QList<Customer> &customers)
{
    QFile::remove(file);
    SqlCipherProvider::createDatabase(file, password);
    TTivra t;
    if (!t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, password, false))
        return false;
    if (!t.DB_Command(
            QStringLiteral("CREATE TABLE kunden ([id] AUTOINCREMENT, [k1] text, [k2] text, [k3] text, "
                           "[k4] text, [k5] text, [k6] text, [plz] text, [frei] text, [fon] text, "
                           "[fax] text, [email] text, CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")))
        return false;
    auto lit = [](const QString &v) {
        return v == u"NULL" ? QStringLiteral("NULL") : SqlQuote::literal(v, db_MSAccess);
    };
    for (const Customer &c : customers) {
        const QString sql =
            QStringLiteral("INSERT INTO kunden (k1, k3, k4, k5, k6, plz, frei, fon, fax, email) VALUES "
                           "(\"K-1\", %1, %2, %3, %4, %5, %6, %7, %8, \"x@example.org\")")
                .arg(lit(c.k3), lit(c.k4), lit(c.k5), lit(c.k6), lit(c.plz), lit(c.frei), lit(c.fon),
                     lit(c.fax));
        if (!t.DB_INSERT(sql))
            return false;
    }
    t.FreeDBConnection();
    return true;
}

} // namespace importdb
