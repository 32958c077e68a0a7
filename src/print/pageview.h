#pragma once
// One whole page of a laid-out document, scaled into the widget on a grey
// background: the page view of the letter preview and the envelope window,
// sized by the PageZoom around it.

#include "letterrenderer.h"

#include <functional>
#include <QWidget>

class QPrinter;
class QPushButton;

namespace notella
{

class PageView : public QWidget
{
public:
    // options is asked at every paint, so it can follow the printer.
    PageView(const LetterRenderer &renderer, std::function<PagePaintOptions()> options, QWidget *parent);

    // The page shown, 0-based.
    void setPage(int page);
    int page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LetterRenderer &m_renderer;
    std::function<PagePaintOptions()> m_options;
    int m_page = 0;
};

// Paper and the fold mark where this printer puts it.
PagePaintOptions printedPageOptions(const QPrinter &printer);

// A button of the preview windows' "Optionen" group.
QPushButton *optionButton(const QString &name, const QString &text, const QString &hint, QWidget *parent);

} // namespace notella
