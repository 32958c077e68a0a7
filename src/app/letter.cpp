/*
 * Builds the values of a letter record: a fresh letter with its defaults, line breaks for stored
 * text, and the blocks copied in from a chosen sender or recipient. The functions share no state;
 * each works on its arguments alone.
 */
#include "letter.h"

#include "salutation.h"

namespace notella
{

QStringList closingPhrases()
{
    return {QStringLiteral("Mit freundlichen Grüßen,"), QStringLiteral("Mit freundlicher Hochachtung,"),
            QStringLiteral("Viele Grüße,")};
}

// The first entry of each phrase list is the default, so reordering closingPhrases changes what
// new letters start with.
Letter newLetter(const QDate &today)
{
    Letter letter;
    letter.datum = today;
    letter.anrede = defaultSalutations().constFirst();
    letter.gruss = closingPhrases().constFirst();
    return letter;
}

// Drops five postcode digits and the space: "12345 Musterstadt" gives "Musterstadt". Text of six
// characters or fewer gives an empty place.
QString placeFromPostcodeAndTown(const QString &postcodeAndTown)
{
    return postcodeAndTown.mid(6);
}

// "a\nb" and "a\nb\n" both give "a\r\nb\r\n", so repeated saves do not lengthen the text.
QString linesWithCrLf(const QString &plainText)
{
    if (plainText.isEmpty())
        return {};
    QString out;
    QStringList lines = plainText.split(u'\n');
    // A stored value ends with a line break; loaded back into a box it leaves
    // an empty last line, which must not become one more line at every save.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

// Empty sender fields overwrite too, so nothing of a previous sender stays behind.
void takeOverSender(Letter &letter, const SenderHandOver &sender)
{
    letter.a0 = sender.firma;
    letter.a1 = sender.name;
    letter.unter = sender.name;
    letter.a2 = sender.zusatz;
    letter.a3 = sender.strasse;
    letter.a4 = sender.ort;
    letter.ort = placeFromPostcodeAndTown(sender.ort);
    letter.a5 = sender.fon;
    letter.a6 = sender.fax;
    letter.freitext = sender.freitext;
    letter.bank = sender.bank;
    letter.sonstiges = sender.sonstiges;
}

void takeOverRecipient(Letter &letter, const RecipientHandOver &recipient)
{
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
