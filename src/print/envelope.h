#pragma once
// Envelopes: the four formats, their document and the printer's paper.

#include "letterdocument.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace notella
{

struct EnvelopeFormat {
    QString listEntry;
    QPageSize::PageSizeId pageSize;
    QPageLayout::Orientation orientation;
    QSizeF paperMm;  // as the envelope lies in the printer, width × height
    int linesBefore; // paragraphs before the recipient block
};

constexpr int kEnvelopeFormatCount = 4;
// Format 0..3 (DIN lang, C6, C5, C4); other numbers give format 0.
const EnvelopeFormat &envelopeFormat(int format);

// The envelope's own style table: Courier New, sender 11, recipient 12 bold.
std::vector<TextStyle> envelopeTextStyles();

// `anredeempf` and a blank, or nothing.
QString recipientNamePrefix(const LetterLayoutInput &in);

// Builds the envelope document for a format: sender lines and the recipient
// table at 55 % (formats 0 to 2), or the recipient alone at the left (C4).
// The font name goes to every text style; sizes stay.
void buildEnvelope(LetterDocument &doc, int format, const LetterLayoutInput &in, const QString &fontName);

// Takes the printer's own settings afresh, then the format's paper and
// orientation. False when the printer refuses them (or there is none).
bool setEnvelopePaper(QPrinter &printer, int format);
// A4 portrait again; false when the printer refuses.
bool restoreLetterPaper(QPrinter &printer);

} // namespace notella
