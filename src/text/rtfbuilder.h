#pragma once
// Turns the parsed RTF model into the content of a QTextDocument: computes each
// table's column grid from the cell boundaries, applies merges, and gathers
// list paragraphs into QTextLists.

#include "rtfmodel.h"

class QTextDocument;

namespace Rtf
{
// Appends the model's content to the empty `doc`. Pictures Qt cannot decode
// are left out and noted in model.warnings.
void build(Document &model, QTextDocument *doc);
} // namespace Rtf
