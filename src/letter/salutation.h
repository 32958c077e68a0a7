#pragma once
// The items of the salutation box: the three defaults of a new letter, and
// the list rebuilt from a recipient's form of address and name.

#include <QString>
#include <QStringList>

namespace notella
{

// "Sehr geehrte Damen und Herren,", "Sehr geehrte Frau,", "Sehr geehrter Herr,".
QStringList defaultSalutations();

// "Sehr geehrte Damen und Herren," followed by the lines for the form of
// address ("Frau", "Herr" or empty, compared exactly) built from the name as
// entered; any other form of address adds nothing.
QStringList salutationList(const QString &formOfAddress, const QString &name);

} // namespace notella
