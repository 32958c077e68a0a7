#pragma once
// Data files for benchmarks: the complete current schema and many stored
// letters with messages of realistic size.

#include <QString>

namespace benchdata {

// Makes a new data file at path (keyed with password) holding `letters`
// stored letters of about messageBytes each, spread over the five folders.
// False with a message on stderr when it could not be made.
bool makeLetterDatabase(const QString &path, const QString &password, int letters, int messageBytes = 4096);

} // namespace benchdata
