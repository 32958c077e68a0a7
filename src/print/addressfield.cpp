/*
 * Compares the laid-out lines of a letter's address block with the envelope window and collects
 * the findings, the one about the whole block first.
 */
#include "addressfield.h"

#include <QStringList>

namespace notella
{

namespace
{
// Rounding in the layout must not turn a line on the edge into a warning.
constexpr double kToleranceMm = 0.2;
} // namespace

QString addressFieldWarning(const LetterDocument &doc,
                            const std::vector<LetterRenderer::BlockPosition> &positions)
{
    const AddressBlocks &address = doc.address;
    // Body and positions are read with the same block index, so the last one must exist in both.
    if (!address.isValid() || size_t(address.last) >= positions.size() ||
        size_t(address.last) >= doc.body.size())
        return {};
    QStringList found;
    // The range starts inverted, so the first line sets both ends. If all lines are empty, neither
    // limit below is exceeded.
    double top = 1e9;
    double bottom = -1e9;
    bool otherPage = false;
    const double left = doc.page.marginsMm.left();
    for (int i = address.first; i <= address.last; ++i) {
        const LetterRenderer::BlockPosition &p = positions[size_t(i)];
        const auto *paragraph = std::get_if<Paragraph>(&doc.body[size_t(i)]);
        if (!paragraph || paragraph->isEmpty())
            continue;
        otherPage = otherPage || p.page != 0;
        top = std::min(top, p.topMm);
        bottom = std::max(bottom, p.topMm + p.heightMm);
        // The small return line may be cut by the window's edge; the recipient may not.
        if (i == address.returnLine)
            continue;
        // With a left margin of 25 mm, a text 81 mm wide ends at 106 and is reported, since the
        // limit is 105.2; one of 80.1 mm passes. A wrapped line counts as too wide.
        if (p.lines > 1 || left + p.textWidthMm > kAddressFieldMm.right() + kToleranceMm ||
            left < kAddressFieldMm.left() - kToleranceMm) {
            found << QStringLiteral(
                         "Die Zeile „%1“ ist zu breit für das Sichtfenster eines Fensterumschlags.")
                         .arg(paragraph->text().simplified());
        }
    }
    if (otherPage || top < kAddressFieldMm.top() - kToleranceMm ||
        bottom > kAddressFieldMm.bottom() + kToleranceMm) {
        found.prepend(
            QStringLiteral("Die Anschrift passt nicht ganz in das Sichtfenster eines Fensterumschlags "
                           "(%1 bis %2 mm vom oberen Rand).")
                .arg(kAddressFieldMm.top())
                .arg(kAddressFieldMm.bottom()));
    }
    return found.join(u'\n');
}

} // namespace notella
