#pragma once
// The address field of a window envelope on an A4 letter (DIN 5008): the
// return line and the recipient lines must lie inside it to show through
// the window of a DIN lang, C5 or C4 window envelope.

#include "letterdocument.h"
#include "letterrenderer.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace notella
{

// In millimetres from the paper's top-left corner: 20 to 105 mm from the
// left edge, 45 to 90 mm from the top edge.
inline constexpr QRectF kAddressFieldMm{20, 45, 85, 45};
// The fold marks of a letter folded for such an envelope, and the hole mark,
// in millimetres from the top edge.
inline constexpr double kFoldMarksMm[] = {105, 210};
inline constexpr double kHoleMarkMm = 148.5;

// What keeps the address block of a laid-out letter from showing through
// the window, one German sentence per finding; empty when it fits or the
// design has no address block. `positions` are the renderer's block
// positions of the same document.
QString addressFieldWarning(const LetterDocument &doc,
                            const std::vector<LetterRenderer::BlockPosition> &positions);

} // namespace notella
