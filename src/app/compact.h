#pragma once
// Compaction of the embedded data file at the end of a session.

#include <QString>

namespace notella
{

// Copies the database into a fresh file beside it (keyed with the same
// password) and puts that in its place in one rename. True when the compacted
// copy replaced the file. Any failure — the file missing or in use by another
// program, a wrong password, a full disk — leaves the file exactly as it was.
// Copies left beside the file by an earlier compaction that was killed are
// removed first.
bool CompactDataFile(const QString &path, const QString &password);

} // namespace notella
