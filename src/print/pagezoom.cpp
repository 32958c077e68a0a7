/*
 * Scrolls a page widget and sizes it from a zoom, which is either a percentage or a fit to the
 * viewport. Buttons, shortcuts, combo box and Ctrl + wheel lead to setFit or setPercent, which
 * store the mode and call relayout. That takes the scale from pixelsPerMm, resizes the page,
 * brings the combo box into line and emits zoomChanged. The page widget is kMargin pixels larger
 * than the paper on each side.
 */
#include "pagezoom.h"

#include "qticons.h"

#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

namespace notella
{

namespace
{

// Item data of the combo box's two fit entries; negative, so no percentage can equal them.
constexpr int kWholePage = -1;
constexpr int kPageWidth = -2;

QToolButton *zoomButton(const QString &name, const QString &text, const QString &hint, QWidget *parent,
                        const QString &icon = QString())
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    if (!icon.isEmpty()) {
        b->setIcon(themeIcon(icon));
        b->setIconSize(kToolIconSize);
        b->setToolButtonStyle(text.size() > 1 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    b->setAccessibleName(hint);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

PageZoom::PageZoom(QWidget *page, QWidget *parent) : QScrollArea(parent), m_page(page)
{
    setObjectName(QStringLiteral("pageZoom"));
    // relayout sets the page's size, so the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(300, 300);
    // The grey around the page, as the page views paint it.
    QPalette grey = palette();
    grey.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    setPalette(grey);
    setBackgroundRole(QPalette::Dark);
    setWidget(page);
    // Wheel events over the page reach it before the scroll area, so eventFilter picks out those
    // with Ctrl.
    page->installEventFilter(this);

    // Wherever the focus is in the window, as in a word processor. Ctrl + = is
    // Ctrl + plus on keyboards where plus needs the shift key.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        new QShortcut(keys, this, this, &PageZoom::zoomIn, Qt::WindowShortcut);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this, this, &PageZoom::zoomOut, Qt::WindowShortcut);
    relayout();
}

QList<int> PageZoom::steps()
{
    // Must stay ascending: setPercent takes its limits from the two ends, and zoomIn and zoomOut
    // take the first match from either end.
    return {25, 50, 75, 100, 125, 150, 200, 300, 400};
}

void PageZoom::setPaperMm(QSizeF paperMm)
{
    // pixelsPerMm divides by both sides, so a paper without width or height is ignored and the
    // last one stays.
    if (paperMm.isEmpty() || paperMm == m_paperMm)
        return;
    m_paperMm = paperMm;
    relayout();
}

void PageZoom::setFit(Fit fit)
{
    m_fit = fit;
    relayout();
}

void PageZoom::setPercent(int percent)
{
    m_fit = Fit::Percent;
    m_percent = std::clamp(percent, steps().front(), steps().back());
    relayout();
}

int PageZoom::percent() const
{
    if (m_fit == Fit::Percent)
        return int(std::lround(m_percent));
    // In a fit mode the percentage is worked back from the scale: 3 pixels per mm at 96 dpi is 3 ×
    // 25.4 / 96 × 100, so 79.
    const double dpi = logicalDpiX();
    return int(std::lround(pixelsPerMm() * 25.4 / dpi * 100));
}

// Leaves a fit mode for the next step above the current percentage: 79 goes to 100, 100 to 125,
// and 400 stays.
void PageZoom::zoomIn()
{
    const int now = percent();
    const QList<int> all = steps();
    const auto next = std::find_if(all.begin(), all.end(), [now](int s) { return s > now; });
    setPercent(next == all.end() ? all.back() : *next);
}

void PageZoom::zoomOut()
{
    const int now = percent();
    const QList<int> all = steps();
    const auto next = std::find_if(all.rbegin(), all.rend(), [now](int s) { return s < now; });
    setPercent(next == all.rend() ? all.front() : *next);
}

double PageZoom::pixelsPerMm() const
{
    // The size without scroll bars, so a bar that comes or goes does not change the fit. The lower
    // bound of 1 below keeps the scale above zero in a tiny window.
    const QSize room = maximumViewportSize() - QSize(2 * kMargin, 2 * kMargin);
    const double byWidth = std::max(1, room.width()) / m_paperMm.width();
    switch (m_fit) {
    case Fit::WholePage:
        return std::min(byWidth, std::max(1, room.height()) / m_paperMm.height());
    case Fit::PageWidth: {
        // A page taller than the viewport brings a vertical scroll bar that narrows it.
        if (byWidth * m_paperMm.height() <= room.height())
            return byWidth;
        // For A4 in 800 × 600 pixels of room, the width alone gives 3.81 pixels per mm and a
        // height of 1131, so a 16 pixel bar is taken off: 784 / 210 = 3.73.
        const int bar = verticalScrollBar()->sizeHint().width();
        return std::max(1, room.width() - bar) / m_paperMm.width();
    }
    case Fit::Percent:
        break;
    }
    // 100 % is the paper's size at the screen's logical dpi: 3.78 pixels per mm at 96 dpi, so A4
    // is 794 pixels wide.
    return m_percent / 100.0 * logicalDpiX() / 25.4;
}

QRect PageZoom::pageRect() const
{
    return m_page->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void PageZoom::relayout()
{
    const double scale = pixelsPerMm();
    const QSize page(int(std::lround(m_paperMm.width() * scale)),
                     int(std::lround(m_paperMm.height() * scale)));
    m_page->resize(page + QSize(2 * kMargin, 2 * kMargin));
    m_page->update();
    syncCombo();
    emit zoomChanged();
}

void PageZoom::syncCombo()
{
    // relayout already runs in the constructor, before zoomBar has made the combo box.
    if (!m_combo)
        return;
    const int key = m_fit == Fit::WholePage ? kWholePage : m_fit == Fit::PageWidth ? kPageWidth : percent();
    const QSignalBlocker block(m_combo);
    const int index = m_combo->findData(key);
    if (index >= 0) {
        m_combo->setCurrentIndex(index);
    } else {
        // A percentage between the steps, say 110, has no entry. The selection is cleared first
        // because that also empties the text.
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(QStringLiteral("%1 %").arg(key));
    }
}

// Builds the controls under the given parent, so the bar can sit outside the scroll area. The last
// step shows the zoom already in force.
QWidget *PageZoom::zoomBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("zoomBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *out = zoomButton(QStringLiteral("btnZoomOut"), QStringLiteral("−"),
                           QStringLiteral("Verkleinern (Strg + Minus)"), bar);
    auto *in = zoomButton(QStringLiteral("btnZoomIn"), QStringLiteral("+"),
                          QStringLiteral("Vergrößern (Strg + Plus)"), bar);
    auto *whole = zoomButton(QStringLiteral("btnGanzeSeite"), QStringLiteral("Ganze Seite"),
                             QStringLiteral("Zeigt die ganze Seite."), bar, QStringLiteral("zoom-fit-page"));
    auto *width = zoomButton(QStringLiteral("btnSeitenbreite"), QStringLiteral("Seitenbreite"),
                             QStringLiteral("Zeigt die Seite in der Breite des Fensters."), bar,
                             QStringLiteral("zoom-fit-width"));
    auto *actual = zoomButton(QStringLiteral("btn100Prozent"), QStringLiteral("100 %"),
                              QStringLiteral("Zeigt die Seite in ihrer Druckgröße."), bar);
    m_combo = new QComboBox(bar);
    m_combo->setObjectName(QStringLiteral("zoomBox"));
    m_combo->setAccessibleName(QStringLiteral("Zoom"));
    m_combo->setToolTip(QStringLiteral("Zoom der Seitenansicht"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->addItem(QStringLiteral("Ganze Seite"), kWholePage);
    m_combo->addItem(QStringLiteral("Seitenbreite"), kPageWidth);
    for (int s : steps())
        m_combo->addItem(QStringLiteral("%1 %").arg(s), s);
    row->addWidget(out);
    row->addWidget(m_combo);
    row->addWidget(in);
    row->addSpacing(8);
    row->addWidget(whole);
    row->addWidget(width);
    row->addWidget(actual);
    row->addStretch();

    connect(out, &QToolButton::clicked, this, &PageZoom::zoomOut);
    connect(in, &QToolButton::clicked, this, &PageZoom::zoomIn);
    connect(whole, &QToolButton::clicked, this, [this] { setFit(Fit::WholePage); });
    connect(width, &QToolButton::clicked, this, [this] { setFit(Fit::PageWidth); });
    connect(actual, &QToolButton::clicked, this, [this] { setPercent(100); });
    // activated comes from the user's choice alone, so syncCombo does not set off a new layout.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const int key = m_combo->itemData(index).toInt();
        if (key == kWholePage)
            setFit(Fit::WholePage);
        else if (key == kPageWidth)
            setFit(Fit::PageWidth);
        else if (key > 0)
            setPercent(key);
    });
    // A typed percentage, "150" or "150 %"; anything else shows the zoom again.
    connect(m_combo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Also runs when the field loses the focus: "Ganze Seite" is no number and leaves the fit
        // alone, 0 is turned down, and 1000 ends at 400 through setPercent.
        QString text = m_combo->currentText();
        text.remove(u'%');
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value > 0)
            setPercent(value);
        else
            syncCombo();
    });
    syncCombo();
    return bar;
}

// The base class watches the page's size to update its scroll bars, so whatever is not Ctrl +
// wheel must go on to it.
bool PageZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            wheelEvent(wheel);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void PageZoom::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fit != Fit::Percent)
        relayout();
}

void PageZoom::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            zoomIn();
        else if (delta < 0)
            zoomOut();
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

// Gives the window the screen's free area before setting the maximized flag, so it has that size
// even before the platform acts on the flag. Other window state flags are kept.
void showFullyMaximized(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen && !window->isMaximized())
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

} // namespace notella
