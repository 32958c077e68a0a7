/*
 * Flattens a letter record into the input of the print layout, either from a given record or from
 * the main window's current letter, which takes the same path through layoutInputFromLetter.
 */
#include "letterlayoutinput.h"

#include "letter.h"
#include "mainwindow.h"
#include "storedform.h"

#include <QCheckBox>

namespace notella
{

LetterLayoutInput layoutInputFromLetter(const Letter &letter, bool enclosures)
{
    LetterLayoutInput in;
    in.a0 = letter.a0;
    in.a1 = letter.a1;
    in.a2 = letter.a2;
    in.a3 = letter.a3;
    in.a4 = letter.a4;
    in.a5 = letter.a5;
    in.a6 = letter.a6;
    in.freitext = letter.freitext;
    in.bank = letter.bank;
    in.sonstiges = letter.sonstiges;
    in.e0 = letter.e0;
    in.e1 = letter.e1;
    in.e2 = letter.e2;
    in.e3 = letter.e3;
    in.e4 = letter.e4;
    in.e5 = letter.e5;
    in.e6 = letter.e6;
    in.anredeempf = letter.anredeempf;
    in.betreff = letter.betreff;
    in.ort = letter.ort;
    in.datum = letter.datum;
    in.anrede = letter.anrede;
    // The one field that is converted; the others are copied as they stand.
    in.nachricht = StoredForm::toRtf(letter.nachricht);
    in.gruss = letter.gruss;
    in.unter = letter.unter;
    in.anlagen = letter.anlagen;
    in.enclosures = enclosures;
    in.schuber = letter.schuber;
    return in;
}

LetterLayoutInput layoutInputFromMainWindow(const MainWindow &window)
{
    // The box is looked up by its object name, so renaming it in the window makes findChild return
    // null, and the letter then prints as having no enclosures.
    const auto *box = window.findChild<QCheckBox *>(QStringLiteral("cbAnlagen"));
    return layoutInputFromLetter(window.letter(), box && box->isChecked());
}

} // namespace notella
