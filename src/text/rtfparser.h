#pragma once
// Reads RTF into the intermediate model (rtfmodel.h). Tolerates what real
// files and damaged ones contain: unknown control words and destinations are
// skipped, numbers and nesting are capped, braces need not balance.

#include "rtfmodel.h"

#include <QByteArrayView>

namespace Rtf
{

// Upper limits that keep hostile input from exhausting time or memory.
constexpr int kMaxGroupDepth = 400;
constexpr int kMaxTableDepth = 12;
constexpr int kMaxCellsPerRow = 63;

void parse(QByteArrayView rtf, Document &doc);

} // namespace Rtf
