#pragma once
// The current letter and the table `dokumente`: the rules applied before a
// save, the statements that store a letter, the save itself with its duplicate
// question, and the read of one stored letter. No widgets here: questions go
// through the Dialogs seam, and the window shows the outcome a save returns.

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

// The replacements and the description a save makes before anything else:
// double quotes in the ten fields, then warum. The window shows the result.
void prepareForSave(Letter &letter);

// What a save did, and what the window is to tell the user afterwards.
struct SaveOutcome {
    SaveResult result = SaveResult::Incomplete;
    QString message;    // for a plain box; empty when nothing is to be shown
    bool error = false; // the message is an error
};

// Stores the letter: prepareForSave, the save conditions, the duplicate check,
// then a new row, or what the duplicate question (asked through dialogs())
// decides: the equal stored letter overwritten, a marked copy, or nothing.
// newRowMessage is the outcome's message after a new row. Every statement's
// outcome is checked: a success message for a letter the database refused
// would let the user discard the only copy. An overwrite files the letter in
// the general folder again, so letter.schuber is set to it.
SaveOutcome saveLetter(TTivra &tivra, Letter &letter, const QString &messagePlainText,
                       const QString &newRowMessage);

// Reads the stored letter with key id through the load template. On failure
// returns false and names the reason in *problem (German, for the user); the
// letter is then left as it was. Its nachricht is in the stored form. Every
// field is read by its column name.
bool readStoredLetter(TTivra &tivra, int id, Letter &letter, QString *problem);

} // namespace notella
