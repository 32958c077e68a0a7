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
//
// A copy costs time in proportion to the file, so the file is copied only when
// free pages make up at least minFreePercent of it (0: always); otherwise the
// result is false and the file stays as it is.
inline constexpr int DefaultCompactionFreePercent = 10;
bool CompactDataFile(const QString &path, const QString &password,
                     int minFreePercent = DefaultCompactionFreePercent);

} // namespace notella
