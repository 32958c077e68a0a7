#pragma once
// A page widget in a scroll area at a chosen zoom: the whole page, the page's
// width, or a percentage of its printed size at the screen's logical dpi.
// Ctrl + mouse wheel and Ctrl + plus / minus step the zoom; the bar from
// zoomBar() offers the same choices as buttons and a combo box. Shared by the
// letter preview, the envelope window and the archive's preview.

#include <QScrollArea>
#include <QSizeF>

class QComboBox;

namespace notella
{

class PageZoom : public QScrollArea
{
    Q_OBJECT
public:
    enum class Fit { WholePage, PageWidth, Percent };

    // Space around the page inside the page widget, in pixels. The page
    // widget paints the page into its rectangle less this margin.
    static constexpr int kMargin = 10;

    // Takes `page` as the scroll area's widget and sizes it from here on.
    PageZoom(QWidget *page, QWidget *parent);

    // The zoom steps in percent, smallest first.
    static QList<int> steps();

    void setPaperMm(QSizeF paperMm);
    QSizeF paperMm() const { return m_paperMm; }

    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    // Shows the page at `percent` of its printed size (clamped to the steps' range).
    void setPercent(int percent);
    // The percentage shown now, also when fitted.
    int percent() const;
    void zoomIn();
    void zoomOut();

    // Where the page is painted, in the page widget's coordinates.
    QRect pageRect() const;

    // "−", a combo box with "Ganze Seite", "Seitenbreite" and the steps, "+" and "100 %".
    QWidget *zoomBar(QWidget *parent);

signals:
    void zoomChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double pixelsPerMm() const;
    void relayout();
    void syncCombo();

    QWidget *m_page;
    QSizeF m_paperMm{210, 297};
    Fit m_fit = Fit::WholePage;
    double m_percent = 100;
    QComboBox *m_combo = nullptr;
};

// Maximises a top-level window as it is shown. Where nobody acts on the
// request (no window manager, as under a bare X server), the window takes
// the screen's available geometry all the same. Call from showEvent().
void showFullyMaximized(QWidget *window);

} // namespace notella
