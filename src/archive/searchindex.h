#pragma once
// The search signatures of the server (table dokumente_suche): filled in the background,
// a batch at a time, for the letters that have none yet.

#include <atomic>

class TTivra;

namespace notella::archive
{

// Gives every letter of `dokumente_suche` without a signature its signature,
// made from the server's lower-case form of its text. A letter changed
// meanwhile keeps none (its checksum no longer matches what was read) and gets
// one at the next filling. Stops between batches once stop is true. Returns
// the number of signatures written, or -1 when a statement failed.
int fillSearchSignatures(TTivra &db, const std::atomic<bool> &stop, int batch = 200);

} // namespace notella::archive
