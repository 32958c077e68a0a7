#pragma once
// The current letter and the table `dokumente`: the rules applied before a
// save, the statements that store a letter and the read of one stored letter.
// No widgets here; the main window runs the dialogue around them.

#include "letter.h"
#include "tivratypes.h"

#include <QString>
#include <QStringList>

class TTivra;

namespace notella
{

// How a save ended.
enum class SaveResult {
    Incomplete,  // no recipient, message or subject: nothing stored, nothing said
    Inserted,    // a new row
    Overwritten, // the equal stored letter replaced
    Copied,      // a marked copy stored beside the equal letter
    Declined,    // the user chose to store nothing
    Failed,      // the database refused a statement: nothing stored, the user was told
};

// The folder every saved letter is filed in.
QString generalFolder();
// The suffix a copy's subject gets.
QString copySuffix();

// The date as the letter stores it ("dd.MM.yyyy").
QString datumText(const QDate &date);

// A double quote becomes two apostrophes in betreff, a0, a2, e0, e1, e2, bank,
// sonstiges, anredeempf and anlagen; the other fields keep theirs.
void replaceDoubleQuotes(Letter &letter);

// "Schreiben an " + firm and name (the name alone without a firm) + " wegen " + subject.
QString warumOf(const Letter &letter);

// A letter is stored only with a recipient (firm or name), a message and a subject.
// messagePlainText is the editor's plain text; pictures count as nothing.
bool meetsSaveConditions(const Letter &letter, const QString &messagePlainText);
// What keeps a letter from being stored, as a sentence names it: "der Betreff",
// "der Empfänger", "die Nachricht" in this order; empty when it can be stored.
QStringList missingForSave(const Letter &letter, const QString &messagePlainText);

// The statements of a save. Every value is a literal that cannot change the
// statement on the given kind of database.
//
// The keys of the stored letters equal to this one: same datum, e0, e1, a1, betreff.
QString duplicateCheckSql(const Letter &letter, TTivraTyp kind);
// A new row with all 28 fields, filed in the general folder (whatever letter.schuber holds).
QString insertSql(const Letter &letter, TTivraTyp kind);
// Every field of the rows equal to this letter (as the duplicate check finds
// them) set to the letter's values, filed in the general folder again.
QString overwriteSql(const Letter &letter, TTivraTyp kind);

// Reads the stored letter with key id through the load template. On failure
// returns false and names the reason in *problem (German, for the user); the
// letter is then left as it was. Its nachricht is in the stored form.
bool readStoredLetter(TTivra &tivra, int id, Letter &letter, QString *problem);

} // namespace notella
