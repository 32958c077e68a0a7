/*
 * Ties the columns of a stored letter to the members of Letter through one table and fills such
 * records. storedValue goes from member to stored text through the table's member pointers, and
 * textFieldsFromRow goes back the same way. The date has no such pointer, so both treat it apart.
 * newLetter starts a record, and the two takeOver functions overwrite the sender or recipient part
 * of an existing one.
 */
#include "letter.h"

#include "dbrecordsets.h"
#include "salutation.h"

namespace notella
{

const QList<LetterField> &letterFields()
{
    using K = FieldKind;
    // Keep schuber as the last entry: columnValues in letterstore.cpp replaces the value of
    // whatever stands last with the general folder.
    static const QList<LetterField> fields = {
        {"datum", K::Date, "Datum :", nullptr},
        {"warum", K::Line, "Beschreibung", &Letter::warum},
        {"betreff", K::Line, "Betreff :", &Letter::betreff},
        {"ort", K::Line, "Ort :", &Letter::ort},
        {"anrede", K::Line, "Anrede :", &Letter::anrede},
        {"nachricht", K::Message, "Mitteilungstext :", &Letter::nachricht},
        {"gruss", K::Line, "Grußformel :", &Letter::gruss},
        {"unter", K::Line, "Unterschrift :", &Letter::unter},
        {"anlagen", K::Lines, "Anlagen :", &Letter::anlagen},
        {"a0", K::Line, "Firma :", &Letter::a0},
        {"a1", K::Line, "Name :", &Letter::a1},
        {"a2", K::Line, "Postfach / Zusatz :", &Letter::a2},
        {"a3", K::Line, "Straße :", &Letter::a3},
        {"a4", K::Line, "PLZ + Ort :", &Letter::a4},
        {"a5", K::Line, "Telefon :", &Letter::a5},
        {"a6", K::Line, "Telefax :", &Letter::a6},
        {"e0", K::Line, "Firma :", &Letter::e0},
        {"anredeempf", K::Line, "Anrede des Empfängers", &Letter::anredeempf},
        {"e1", K::Line, "Name :", &Letter::e1},
        {"e2", K::Line, "Postfach / Zusatz :", &Letter::e2},
        {"e3", K::Line, "Straße :", &Letter::e3},
        {"e4", K::Line, "PLZ + Ort :", &Letter::e4},
        {"e5", K::Line, "Telefon :", &Letter::e5},
        {"e6", K::Line, "Telefax :", &Letter::e6},
        {"freitext", K::Line, "Freitext", &Letter::freitext},
        {"sonstiges", K::Lines, "Sonstige Angaben", &Letter::sonstiges},
        {"bank", K::Lines, "Bankverbindung", &Letter::bank},
        {"schuber", K::Line, "Schuber", &Letter::schuber},
    };
    return fields;
}

const LetterField *letterField(QStringView column)
{
    // The result points into the static table, so it stays valid for the whole run and is never
    // deleted by the caller.
    for (const LetterField &f : letterFields())
        if (column == QLatin1String(f.column))
            return &f;
    return nullptr;
}

QString datumText(const QDate &date)
{
    // A null or invalid date gives an empty text.
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString storedValue(const Letter &letter, const LetterField &field)
{
    return field.text ? letter.*field.text : datumText(letter.datum);
}

Letter textFieldsFromRow(const TDBRecordsets &rows, int row)
{
    Letter l;
    for (const LetterField &f : letterFields())
        if (f.text)
            l.*f.text = rows.GetValue(row, rows.ColumnIndex(QString::fromLatin1(f.column)));
    return l;
}

QStringList closingPhrases()
{
    return {QStringLiteral("Mit freundlichen Grüßen,"), QStringLiteral("Mit freundlicher Hochachtung,"),
            QStringLiteral("Viele Grüße,")};
}

Letter newLetter(const QDate &today)
{
    Letter letter;
    letter.datum = today;
    letter.anrede = defaultSalutations().constFirst();
    letter.gruss = closingPhrases().constFirst();
    return letter;
}

QString placeFromPostcodeAndTown(const QString &postcodeAndTown)
{
    // The cut goes by position alone: five characters of postcode and one separator are skipped,
    // whatever they are.
    return postcodeAndTown.mid(6);
}

QString linesWithCrLf(const QString &plainText)
{
    // Without this, the split would yield one empty line and an empty box would be stored as a
    // line break.
    if (plainText.isEmpty())
        return {};
    QString out;
    QStringList lines = plainText.split(u'\n');
    // A stored value ends with a line break; loaded back into a box it leaves
    // an empty last line, which must not become one more line at every save.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    // "a\nb\n" was split into "a", "b" and ""; the last is gone by now, so the result is
    // "a\r\nb\r\n". Just one empty line is dropped, so "a\n\n" keeps its blank line as
    // "a\r\n\r\n".
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

void takeOverSender(Letter &letter, const SenderHandOver &sender)
{
    letter.a0 = sender.firma;
    letter.a1 = sender.name;
    letter.unter = sender.name;
    letter.a2 = sender.zusatz;
    letter.a3 = sender.strasse;
    letter.a4 = sender.ort;
    // sender.ort holds postcode and town together: "12345 Stadt" goes whole into a4, while the
    // place before the date becomes "Stadt".
    letter.ort = placeFromPostcodeAndTown(sender.ort);
    letter.a5 = sender.fon;
    letter.a6 = sender.fax;
    letter.freitext = sender.freitext;
    letter.bank = sender.bank;
    letter.sonstiges = sender.sonstiges;
}

void takeOverRecipient(Letter &letter, const RecipientHandOver &recipient)
{
    // Empty values are copied too, so nothing of the previous recipient remains in the block.
    letter.e0 = recipient.firma;
    letter.e1 = recipient.name;
    letter.e2 = recipient.zusatz;
    letter.e3 = recipient.strasse;
    letter.e4 = recipient.ort;
    letter.e5 = recipient.fon;
    letter.e6 = recipient.fax;
    letter.anredeempf = recipient.anrede;
}

} // namespace notella
