/*
 * Checks and prepares a letter for saving, builds the SQL text for the table dokumente and reads
 * one stored row back. The functions for saving only return strings; readStoredLetter alone talks
 * to the database. The insert and the overwrite share columnValues, while the duplicate check and
 * the overwrite share sameLetter, so both pick rows by the same condition as long as the letter is
 * not changed between them. Quote replacement therefore belongs before the duplicate check, not
 * after it.
 */
#include "letterstore.h"

#include "formatrules.h"
#include "sqlquote.h"
#include "sqlstrings.h"
#include "tivra.h"
#include "tivraerrors.h"

namespace notella
{

QString generalFolder()
{
    return QStringLiteral("Allgemein");
}

// The suffix changes betreff, one of the fields sameLetter compares, so a marked copy no longer
// counts as equal to its original.
QString copySuffix()
{
    return QStringLiteral(" [!Kopie!]");
}

// 5 March 2024 becomes "05.03.2024". The same text is stored and compared, so a changed format
// would stop older rows from being found as duplicates.
QString datumText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// warum is not in the list, so a text made by warumOf before this call keeps the double quotes of
// the subject.
void replaceDoubleQuotes(Letter &l)
{
    for (QString *field :
         {&l.betreff, &l.a0, &l.a2, &l.e0, &l.e1, &l.e2, &l.bank, &l.sonstiges, &l.anredeempf, &l.anlagen})
        field->replace(u'"', QStringLiteral("''"));
}

QString warumOf(const Letter &l)
{
    const QString to = l.e0.isEmpty() ? l.e1 : l.e0 + u' ' + l.e1;
    return QStringLiteral("Schreiben an ") + to + QStringLiteral(" wegen ") + l.betreff;
}

bool meetsSaveConditions(const Letter &l, const QString &messagePlainText)
{
    return missingForSave(l, messagePlainText).isEmpty();
}

// Nothing is trimmed: a single space counts as a subject or a message. A message made of one
// picture alone is empty after the removal and is reported as missing.
QStringList missingForSave(const Letter &l, const QString &messagePlainText)
{
    QString text = messagePlainText;
    // A picture is one placeholder character in the plain text; it is no message.
    text.remove(QChar::ObjectReplacementCharacter);
    QStringList missing;
    if (l.betreff.isEmpty())
        missing << QStringLiteral("der Betreff");
    if (l.e1.isEmpty() && l.e0.isEmpty())
        missing << QStringLiteral("der Empfänger");
    if (text.isEmpty())
        missing << QStringLiteral("die Nachricht");
    return missing;
}

namespace
{

// The 28 columns in the order of the insert, each with its value. schuber is
// always the general folder.
QList<std::pair<const char *, QString>> columnValues(const Letter &l)
{
    // Names and values stand in pairs so that insertSql and overwriteSql cannot get them out of
    // step. A new column added here reaches both statements, but readStoredLetter has its own
    // list.
    return {
        {"datum", datumText(l.datum)},
        {"warum", l.warum},
        {"betreff", l.betreff},
        {"ort", l.ort},
        {"anrede", l.anrede},
        {"nachricht", l.nachricht},
        {"gruss", l.gruss},
        {"unter", l.unter},
        {"anlagen", l.anlagen},
        {"a0", l.a0},
        {"a1", l.a1},
        {"a2", l.a2},
        {"a3", l.a3},
        {"a4", l.a4},
        {"a5", l.a5},
        {"a6", l.a6},
        {"e0", l.e0},
        {"anredeempf", l.anredeempf},
        {"e1", l.e1},
        {"e2", l.e2},
        {"e3", l.e3},
        {"e4", l.e4},
        {"e5", l.e5},
        {"e6", l.e6},
        {"freitext", l.freitext},
        {"sonstiges", l.sonstiges},
        {"bank", l.bank},
        {"schuber", generalFolder()},
    };
}

// The condition that finds the stored letters equal to this one.
QString sameLetter(const Letter &l, TTivraTyp kind)
{
    // Column names go in unquoted and must stay fixed texts from the code; only the value passes
    // through SqlQuote, in the form the given database kind needs.
    const auto eq = [kind](const char *column, const QString &value) {
        return QString::fromLatin1(column) + u'=' + SqlQuote::literal(value, kind);
    };
    return eq("datum", datumText(l.datum)) + QStringLiteral(" AND ") + eq("e0", l.e0) +
           QStringLiteral(" AND ") + eq("e1", l.e1) + QStringLiteral(" AND ") + eq("a1", l.a1) +
           QStringLiteral(" AND ") + eq("betreff", l.betreff);
}

} // namespace

QString duplicateCheckSql(const Letter &l, TTivraTyp kind)
{
    return QStringLiteral("SELECT id FROM dokumente WHERE ") + sameLetter(l, kind);
}

QString insertSql(const Letter &l, TTivraTyp kind)
{
    QStringList columns;
    QStringList values;
    // Both lists grow in the same pass, so the nth value belongs to the nth column.
    for (const auto &[column, value] : columnValues(l)) {
        columns << QString::fromLatin1(column);
        values << SqlQuote::literal(value, kind);
    }
    return QStringLiteral("INSERT INTO dokumente (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

// The WHERE part names no id: if two stored rows match, both are updated. The five compared
// columns are set to the values they already matched.
QString overwriteSql(const Letter &l, TTivraTyp kind)
{
    QStringList assignments;
    for (const auto &[column, value] : columnValues(l))
        assignments << QString::fromLatin1(column) + u'=' + SqlQuote::literal(value, kind);
    return QStringLiteral("UPDATE dokumente SET ") + assignments.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + sameLetter(l, kind);
}

bool readStoredLetter(TTivra &tivra, int id, Letter &letter, QString *problem)
{
    // Returns false so that each failure can be reported and left in one statement; problem may be
    // null.
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return false;
    };

    TTivraSQLStrings load;
    load.SetSQLTyp(st_SELECT);
    load.SetTivra(&tivra);
    // The order of these columns is a contract with the reading code below, which goes by
    // position. The id takes the place of %d when LoadSQL runs.
    load.SetSQLString({QStringLiteral("SELECT id, datum, warum, schuber, betreff, ort, anrede, nachricht, "
                                      "gruss, unter, anlagen, a0, a1, a2, a3, "
                                      "a4, a5, a6, e0, anredeempf, e1, e2, e3, e4, e5, e6, "
                                      "freitext,sonstiges,bank FROM dokumente WHERE id=%d")});
    if (!load.LoadSQL({id})) {
        const QString reason = tivra.DBConnection() ? tivra.DBConnection()->LastError.msg : QString();
        return fail(QStringLiteral("Das Schreiben konnte nicht aus der Datenbank gelesen werden!") +
                    (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason));
    }
    // The result is read from the connection object's own record set, through a reference and not
    // a copy.
    const TDBRecordsets &rs = tivra.Recordset;
    // Another workstation may have deleted the row since the list was shown.
    if (rs.Rows() < 1 || rs.Columns.size() < 29)
        return fail(QStringLiteral("Das Schreiben ist nicht mehr in der Datenbank vorhanden!"));

    // Column i of the template goes to field i, whatever the column is called.
    const auto value = [&rs](int i) { return rs.GetValue(0, rs.Columns[i]); };
    // Filled apart from the caller's letter, which is assigned only after the date has been
    // converted, so a bad date leaves it untouched.
    Letter l;
    try {
        l.datum = FormatRules::toDateTime(value(1)).date();
    } catch (const EConvertError &e) {
        return fail(QStringLiteral("Das Schreiben kann nicht geladen werden: sein Datum ist ungültig.\n\n") +
                    e.message());
    }
    l.warum = value(2);
    // Same order as the SELECT from schuber on. Swapping two entries here without swapping the
    // columns would silently exchange their contents.
    QString *fields[] = {&l.schuber,   &l.betreff, &l.ort, &l.anrede, &l.nachricht,  &l.gruss,
                         &l.unter,     &l.anlagen, &l.a0,  &l.a1,     &l.a2,         &l.a3,
                         &l.a4,        &l.a5,      &l.a6,  &l.e0,     &l.anredeempf, &l.e1,
                         &l.e2,        &l.e3,      &l.e4,  &l.e5,     &l.e6,         &l.freitext,
                         &l.sonstiges, &l.bank};
    // Columns 0 to 2 are id, datum and warum. The 26 fields take columns 3 to 28, which is why at
    // least 29 columns are required above.
    int column = 3;
    for (QString *field : fields)
        *field = value(column++);
    letter = l;
    return true;
}

} // namespace notella
