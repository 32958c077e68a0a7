#pragma once
// Designs 3 to 6: the exclusive letterhead, the two business designs with
// their footer, and the fax cover sheet.

#include "letterdocumentbuilder.h"

namespace notella
{

void buildDesign3(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);
void buildDesign4(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);
void buildDesign5(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);
void buildDesign6(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);

// The contact table at the foot of every page of designs 4 and 5.
void writeBusinessFooter(LetterDocumentBuilder &footer, const LetterLayoutInput &in);

// The `id` of the sender with this name and company in `absender`, the last
// one when several match; empty when there is none, the name is empty or
// there is no database.
QString findSenderId(TTivra *database, const QString &name, const QString &company);

} // namespace notella
