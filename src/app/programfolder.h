#pragma once
// Where the program keeps its data: beside the executable when that folder is
// writable (a build folder, a portable copy), otherwise in the user's own data
// folder, prepared on first start from the installation's template.

#include <QString>

namespace notella
{

struct ProgramFolderPlaces {
    QString executableFolder;
    bool executableFolderWritable = true;
    QString userFolder;     // e.g. ~/.local/share/notella/
    QString templateFolder; // the installation's share/notella/
};

struct ProgramFolderChoice {
    QString folder; // ends with a separator; empty when none could be had
    QString error;  // the German message when folder is empty
};

// Decides on and, when needed, prepares the program folder; shows nothing.
ProgramFolderChoice chooseProgramFolder(const ProgramFolderPlaces &places);

// The places for the running executable: $XDG_DATA_HOME/notella/ and
// ../share/notella/ beside the bin folder, so an unpacked tree works like /usr.
ProgramFolderPlaces programFolderPlaces(const QString &executableFolder);

// The program folder for this executable; an empty text after the error has
// been shown through dialogs().
QString programFolder(const QString &executableFolder);

} // namespace notella
