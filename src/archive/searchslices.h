#pragma once
// The search signatures of the server laid out by bit ("slices"): for each
// signature bit and each block of SliceLetters ids, which letters of the block
// have the bit. A search reads only its term's bits, a few kilobytes per block,
// instead of every letter's signature.
//
// Table dokumente_suche_scheiben (bit, block, bits) holds the slices; the
// column `geschnitten` of dokumente_suche holds the checksum of the text a
// letter had when its block was sliced, so that the indexed virtual column
// `ungeschnitten` marks every letter saved since (the triggers change only
// `pruefsumme`). Marked letters are searched through their own signatures.

#include <QByteArray>

#include <atomic>
#include <optional>
#include <vector>

class TTivra;

namespace notella::archive
{

constexpr int SliceLetters = 4096;

// Slices again every block that holds a marked letter with a signature, one
// block per transaction, and marks its letters as sliced. The block's rows
// stay locked meanwhile, so a letter saved at the same time is marked after.
// Stops between blocks once stop is true. Returns the number of blocks
// written, or -1 when a statement failed.
int sliceSearchSignatures(TTivra &db, const std::atomic<bool> &stop);

// The ids, ascending, of the letters that may hold the term (loweredTerm: as
// the server lowers it, at least three bytes): those whose slices have every
// bit of the term's signature, and the marked ones whose own signature has
// them or that have none yet. nullopt when there are more than limit or a
// statement failed (a server without the slices' columns, say): the search
// then reads as without them.
std::optional<std::vector<qint64>> sliceCandidates(TTivra &db, const QByteArray &loweredTerm,
                                                   qsizetype limit);

} // namespace notella::archive
