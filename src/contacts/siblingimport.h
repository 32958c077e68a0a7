#pragma once
// The customer table `kunden` of the sibling invoicing program, read from its
// encrypted data files into `empfaenger`.

#include "contactimport.h"

#include <QString>

class TTivra;

namespace notella
{

// "Faktuna Rechnungen 2011 Standard/data/data.zvk" in the sibling program's
// standard installation folder of this platform.
QString defaultSiblingFile();

struct SiblingImportResult {
    bool opened = false;
    bool cancelled = false;
    int count = 0; // stored rows only
    // Why the file could not be read or the recipients not stored, in German and
    // naming the file; empty when the import went through.
    QString error;
};

// Opens `file` on `sibling` with `password`, reads every customer and adds those
// for which no recipient with the same company and name exists; closes `sibling`
// again. `cityOnly` (the network entry) writes the city alone into `ort`, else
// postcode, blank, city. NULL columns read as empty text. A file that cannot be
// opened or holds no readable customer table is an error, not an empty import.
SiblingImportResult importSiblingFile(TTivra &own, TTivra &sibling, const QString &file,
                                      const QString &password, bool cityOnly,
                                      const ImportProgress &progress = {});

} // namespace notella
