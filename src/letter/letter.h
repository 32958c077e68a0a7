#pragma once
// The letter record: the fields of one letter, named by the columns of
// `dokumente`, the one table of those fields, and the rules that fill it when
// a new letter starts or a sender or recipient is taken over from the address
// books. No widgets here; the main window reads and writes its controls
// through this record.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TDBRecordsets;

namespace notella
{

struct Letter {
    QDate datum;                        // letter date; stored as text "dd.mm.yyyy"
    QString warum;                      // short description for lists, computed when saving
    QString betreff;                    // subject
    QString ort;                        // place before the date
    QString anrede;                     // salutation line
    QString nachricht;                  // message in its stored form (RTF with three substitutions)
    QString gruss;                      // closing phrase
    QString unter;                      // signature name
    QString anlagen;                    // enclosures, one per line
    QString a0, a1, a2, a3, a4, a5, a6; // sender: firm, name, addition, street, postcode and town, phone, fax
    QString e0, e1, e2, e3, e4, e5, e6; // recipient, the same order
    QString anredeempf;                 // recipient's form of address: "Herr", "Frau" or empty
    QString freitext;                   // sender's e-mail or web address
    QString sonstiges;                  // sender's other details (business design)
    QString bank;                       // sender's bank details (business design)
    QString schuber;                    // archive folder

    bool operator==(const Letter &) const = default;
};

// How a field is held.
enum class FieldKind {
    Date,    // a QDate, stored as text "dd.MM.yyyy"
    Line,    // one line of text
    Lines,   // several lines, each followed by CR LF when stored
    Message, // the message in its stored form
};

struct LetterField {
    const char *column; // the column of `dokumente`, also the member's name
    FieldKind kind;
    const char *label;     // German, as the window labels it
    QString Letter::*text; // the member; null for the date
};

// Every field of the record, once, in the column order of a new row. Adding a
// field to Letter means adding it here; everything that stores, reads or shows
// a letter goes through this table.
const QList<LetterField> &letterFields();
// The field stored in this column (compared exactly); null when there is none.
const LetterField *letterField(QStringView column);

// The date as the letter stores it ("dd.MM.yyyy").
QString datumText(const QDate &date);
// The field's value as it is stored; the date as datumText.
QString storedValue(const Letter &letter, const LetterField &field);

// The text fields of row `row` of a result, each read by its column name; a
// column the result lacks leaves its field empty. The date stays null: its
// stored text is the row's "datum", which the caller reads as it needs.
Letter textFieldsFromRow(const TDBRecordsets &rows, int row);

// The fixed items of the closing-phrase box; a new letter takes the first.
QStringList closingPhrases();

// The letter that ClearLetter leaves: every field empty except the date
// (today), the first salutation and the first closing phrase.
Letter newLetter(const QDate &today);

// The place taken from a sender's postcode and town: its text from the 7th
// character on ("12345 Stadt" gives "Stadt"; shorter texts give nothing).
QString placeFromPostcodeAndTown(const QString &postcodeAndTown);

// A multi-line box read as its lines, each followed by CR LF (so a value that
// is not empty ends with a line break), as the address books store them.
QString linesWithCrLf(const QString &plainText);

// What the sender edit dialog hands over (the sender loaded last there).
struct SenderHandOver {
    QString firma, name, zusatz, strasse, ort, fon, fax, freitext;
    QString bank, sonstiges; // already as lines with CR LF
};

// What the recipient edit dialog hands over; anrede is its hidden
// form-of-address field.
struct RecipientHandOver {
    QString firma, anrede, name, zusatz, strasse, ort, fon, fax;
};

// Copies a sender into the sender block, the signature name and the place.
void takeOverSender(Letter &letter, const SenderHandOver &sender);
// Copies a recipient into the recipient block and its form of address. The
// caller rebuilds the salutation list from anredeempf and e1.
void takeOverRecipient(Letter &letter, const RecipientHandOver &recipient);

} // namespace notella
