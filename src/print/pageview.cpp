/*
 * Paints one page of a laid-out letter on grey and supplies helpers for the windows around it.
 * Each paint asks the options callback afresh, forces the paper on and hands the renderer the
 * widget's area less PageZoom's margin. The renderer is only referenced, so it must outlive the
 * view. The fold mark options are worked out from a QPrinter's resolution and hardware margins.
 */
#include "pageview.h"

#include "pagezoom.h"

#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace notella
{

PageView::PageView(const LetterRenderer &renderer, std::function<PagePaintOptions()> options, QWidget *parent)
    : QWidget(parent), m_renderer(renderer), m_options(std::move(options))
{
    setObjectName(QStringLiteral("pageView"));
    setAccessibleName(QStringLiteral("Seitenansicht"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void PageView::setPage(int page)
{
    m_page = page;
    update();
}

void PageView::paintEvent(QPaintEvent *)
{
    if (m_renderer.pageCount() < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePaintOptions options = m_options ? m_options() : PagePaintOptions();
    options.paper = true;
    m_renderer.paintPage(
        painter, m_page,
        QRectF(rect()).adjusted(PageZoom::kMargin, PageZoom::kMargin, -PageZoom::kMargin, -PageZoom::kMargin),
        options);
}

PagePaintOptions printedPageOptions(const QPrinter &printer)
{
    PagePaintOptions options;
    options.foldMark = true;
    options.foldMarkDpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF hardware = layout.minimumMargins();
    // The layout gives its margins in its own unit: 0.25 inch becomes 6.35 mm, 12 points become
    // 4.23 mm.
    const double toMm = layout.units() == QPageLayout::Millimeter ? 1.0
                        : layout.units() == QPageLayout::Inch     ? 25.4
                                                                  : 25.4 / 72.0;
    options.printableOriginMm = QPointF(hardware.left() * toMm, hardware.top() * toMm);
    return options;
}

QPushButton *optionButton(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setToolTip(hint);
    // Keeps Enter in a dialog from pressing this button.
    b->setAutoDefault(false);
    return b;
}

} // namespace notella
