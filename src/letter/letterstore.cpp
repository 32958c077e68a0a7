/*
 * Saves a letter to the table dokumente and reads one back by id. saveLetter first normalises the
 * record and checks that it is complete, then looks for stored letters with the same date,
 * recipient, sender name and subject. Without a match it inserts a row; otherwise the user chooses
 * between overwriting, storing a copy and saving nothing. The SQL builders share columnValues and
 * sameLetter, so insert and update write the same columns, and the update finds its rows by the
 * condition of the duplicate check. Database errors come back as texts for the user.
 */
#include "letterstore.h"

#include "dialogs.h"
#include "formatrules.h"
#include "sqlquote.h"
#include "sqlstrings.h"
#include "tivra.h"
#include "tivraerrors.h"

#include <QCoreApplication>

namespace notella
{

QString generalFolder()
{
    return QStringLiteral("Allgemein");
}

QString copySuffix()
{
    return QStringLiteral(" [!Kopie!]");
}

void replaceDoubleQuotes(Letter &l)
{
    // Each double quote becomes two single quotes: Firma "Nord" is stored as Firma ''Nord''. A
    // second run finds nothing left to replace, so saving the same record again does not change it
    // further.
    for (QString *field :
         {&l.betreff, &l.a0, &l.a2, &l.e0, &l.e1, &l.e2, &l.bank, &l.sonstiges, &l.anredeempf, &l.anlagen})
        field->replace(u'"', QStringLiteral("''"));
}

QString warumOf(const Letter &l)
{
    // With e0 "Firma", e1 "Name" and betreff "Angebot" the result is "Schreiben an Firma Name
    // wegen Angebot"; without a firm the name stands alone.
    const QString to = l.e0.isEmpty() ? l.e1 : l.e0 + u' ' + l.e1;
    return QStringLiteral("Schreiben an ") + to + QStringLiteral(" wegen ") + l.betreff;
}

bool meetsSaveConditions(const Letter &l, const QString &messagePlainText)
{
    return missingForSave(l, messagePlainText).isEmpty();
}

QStringList missingForSave(const Letter &l, const QString &messagePlainText)
{
    QString text = messagePlainText;
    // A picture is one placeholder character in the plain text; it is no message.
    text.remove(QChar::ObjectReplacementCharacter);
    QStringList missing;
    if (l.betreff.isEmpty())
        missing << QStringLiteral("der Betreff");
    // Either a firm or a name is enough as recipient; only when both are empty is it reported.
    if (l.e1.isEmpty() && l.e0.isEmpty())
        missing << QStringLiteral("der Empfänger");
    if (text.isEmpty())
        missing << QStringLiteral("die Nachricht");
    return missing;
}

namespace
{

// Every column of a new row with its value; schuber is always the general folder.
QList<std::pair<QString, QString>> columnValues(const Letter &l)
{
    QList<std::pair<QString, QString>> out;
    for (const LetterField &f : letterFields())
        out.append({QString::fromLatin1(f.column), storedValue(l, f)});
    // This replaces the letter's own schuber and relies on that column being the last entry of
    // letterFields.
    out.last().second = generalFolder();
    return out;
}

// The condition that finds the stored letters equal to this one.
QString sameLetter(const Letter &l, TTivraTyp kind)
{
    const auto eq = [kind](const char *column, const QString &value) {
        return QString::fromLatin1(column) + u'=' + SqlQuote::literal(value, kind);
    };
    // The message is not compared, so a letter whose text alone was edited still counts as the
    // same one and can be overwritten. The values must have been through prepareForSave, because
    // the stored rows hold the replaced quotes.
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
    // Names and values are collected in one pass, so the two lists keep the same order and length.
    for (const auto &[column, value] : columnValues(l)) {
        columns << column;
        values << SqlQuote::literal(value, kind);
    }
    return QStringLiteral("INSERT INTO dokumente (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

QString overwriteSql(const Letter &l, TTivraTyp kind)
{
    QStringList assignments;
    for (const auto &[column, value] : columnValues(l))
        assignments << column + u'=' + SqlQuote::literal(value, kind);
    // The update reaches every row the duplicate check matched. The five compared columns are set
    // to the values they already have, so the rows still match afterwards.
    return QStringLiteral("UPDATE dokumente SET ") + assignments.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + sameLetter(l, kind);
}

void prepareForSave(Letter &letter)
{
    // The quotes go first because warum is built from e0, e1 and betreff and is not itself among
    // the replaced fields.
    replaceDoubleQuotes(letter);
    letter.warum = warumOf(letter);
}

SaveOutcome saveLetter(TTivra &tivra, Letter &l, const QString &messagePlainText,
                       const QString &newRowMessage)
{
    // This changes the caller's record, and the change remains even when the save is then refused,
    // declined or fails.
    prepareForSave(l);
    if (!meetsSaveConditions(l, messagePlainText))
        return {SaveResult::Incomplete, {}, false};

    const TTivraTyp kind = tivra.DBType();
    // The reason is read when the lambda is called, so call it directly after the failed command.
    // Without a connection, or with an empty error text, the message simply omits that paragraph.
    const auto failed = [&tivra] {
        const QString reason = tivra.DBConnection() ? tivra.DBConnection()->LastError.msg : QString();
        return SaveOutcome{SaveResult::Failed,
                           QStringLiteral("Das Schreiben konnte nicht in der Datenbank gespeichert werden!") +
                               (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason) +
                               QStringLiteral("\n\nDie Eingaben im Fenster bleiben erhalten."),
                           true};
    };

    if (!tivra.DB_SELECT(duplicateCheckSql(l, kind)))
        return failed();
    // A SELECT that finds nothing still succeeds; the row count, not the return value, tells
    // whether the letter exists.
    if (tivra.GetLastRowsAffected() < 1) {
        if (!tivra.DB_Command(insertSql(l, kind)))
            return failed();
        return {SaveResult::Inserted, newRowMessage, false};
    }

    const MsgButton answer = dialogs().question(
        QCoreApplication::applicationName(),
        QStringLiteral(
            "Das Schreiben ist schon in der Datenbank vorhanden - wollen Sie dies jetzt mit der aktuellen "
            "Version überschreiben?\n\nBei Klick auf \"Nein\" wird eine Kopie, erkenntlich am Zusatz "
            "\"[!Kopie!]\" im Betreff, in der Datenbank abgelegt!\n\nDer Knopf \"Schließen\" speichert "
            "nichts in der Datenbank!"),
        MsgButton::Yes | MsgButton::No | MsgButton::Close, MsgButton::Close);
    if (answer == MsgButton::Yes) {
        if (!tivra.DB_Update(overwriteSql(l, kind)))
            return failed();
        if (tivra.GetLastRowsAffected() < 1) {
            // Another workstation deleted or changed the letter since the duplicate check.
            if (dialogs().question(
                    QCoreApplication::applicationName(),
                    QStringLiteral(
                        "Das Schreiben konnte nicht überschrieben werden, weil es inzwischen an einem "
                        "anderen Arbeitsplatz geändert oder gelöscht wurde.\n\nMöchten Sie es als neues "
                        "Schreiben speichern?"),
                    MsgButton::Yes | MsgButton::No, MsgButton::Yes) != MsgButton::Yes)
                return {SaveResult::Declined, {}, false};
            if (!tivra.DB_Command(insertSql(l, kind)))
                return failed();
            // The row was written with the general folder whatever the record held, so the record
            // is brought in line with it.
            l.schuber = generalFolder();
            return {SaveResult::Inserted,
                    QStringLiteral("Das Schreiben wurde als neues Schreiben gespeichert!"), false};
        }
        l.schuber = generalFolder();
        return {SaveResult::Overwritten, QStringLiteral("Schreiben erfolgreich überschrieben!"), false};
    }
    if (answer == MsgButton::No) {
        // The window's subject stays as it is, so a second copy gets the suffix once.
        Letter copy = l;
        // The new subject, "Angebot [!Kopie!]" for "Angebot", keeps the copy apart from the
        // original in later duplicate checks. warum was composed earlier and still names the plain
        // subject. No further check is made, so answering No twice stores two copies.
        copy.betreff += copySuffix();
        if (!tivra.DB_Command(insertSql(copy, kind)))
            return failed();
        return {SaveResult::Copied,
                QStringLiteral("Eine Kopie des Schreibens wurde gespeichert - erkennbar durch "
                               "den Zusatz [!Kopie!] im Betrefffeld!"),
                false};
    }
    // Reached with Close, also the default button: no row has been written.
    return {SaveResult::Declined, {}, false};
}

bool readStoredLetter(TTivra &tivra, int id, Letter &letter, QString *problem)
{
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return false;
    };

    TTivraSQLStrings load;
    load.SetSQLTyp(st_SELECT);
    load.SetTivra(&tivra);
    // The columns are found by name later, so their order here is free. A field added to
    // letterFields must be added here as well, or it stays empty after loading.
    load.SetSQLString({QStringLiteral("SELECT id, datum, warum, schuber, betreff, ort, anrede, nachricht, "
                                      "gruss, unter, anlagen, a0, a1, a2, a3, "
                                      "a4, a5, a6, e0, anredeempf, e1, e2, e3, e4, e5, e6, "
                                      "freitext,sonstiges,bank FROM dokumente WHERE id=%d")});
    if (!load.LoadSQL({id})) {
        const QString reason = tivra.DBConnection() ? tivra.DBConnection()->LastError.msg : QString();
        return fail(QStringLiteral("Das Schreiben konnte nicht aus der Datenbank gelesen werden!") +
                    (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason));
    }
    // This is a reference to the recordset inside tivra, not a copy, so read the row before
    // running another query through tivra.
    const TDBRecordsets &rs = tivra.Recordset;
    // Another workstation may have deleted the row since the list was shown.
    if (rs.Rows() < 1)
        return fail(QStringLiteral("Das Schreiben ist nicht mehr in der Datenbank vorhanden!"));

    Letter l = textFieldsFromRow(rs, 0);
    try {
        // textFieldsFromRow leaves the date null, so it is converted here. A text that cannot be
        // converted ends the load with a message instead of letting the exception out.
        l.datum = FormatRules::toDateTime(rs.GetValue(0, QStringLiteral("datum"))).date();
    } catch (const EConvertError &e) {
        return fail(QStringLiteral("Das Schreiben kann nicht geladen werden: sein Datum ist ungültig.\n\n") +
                    e.message());
    }
    // The caller's letter is assigned only now, so every failure above leaves it unchanged.
    letter = l;
    return true;
}

} // namespace notella
