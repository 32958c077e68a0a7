#include "columnfit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace notella
{

ColumnFit::ColumnFit(QTreeView *view, int stretchColumn)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_stretch(stretchColumn)
{
    view->header()->setStretchLastSection(false);
    m_viewport->installEventFilter(this);
}

bool ColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: while the view is taken down its viewport
    // still reports events, and the view may no longer be asked.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFit::fit()
{
    QHeaderView *header = m_view->header();
    const int count = header->count();
    if (count == 0)
        return;
    const int available = m_view->viewport()->width();
    // One long text should not push every other column out of sight.
    const int cap = std::max(available / 3, 60);
    QList<int> least(count, 0);
    QList<int> want(count, 0);
    int stretch = m_stretch;
    int widestContents = -1;
    for (int c = 0; c < count; ++c) {
        if (header->isSectionHidden(c))
            continue;
        least[c] = header->sectionSizeHint(c);
        // Public only as an item view; the tree's own version is the one that runs.
        const int contents = static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(c);
        want[c] = std::max(least[c], std::min(contents, cap));
        if (m_stretch < 0 && contents > widestContents) {
            widestContents = contents;
            stretch = c;
        }
    }
    if (stretch < 0 || stretch >= count || header->isSectionHidden(stretch))
        return;

    int others = 0;
    int shrinkable = 0;
    for (int c = 0; c < count; ++c) {
        if (c == stretch)
            continue;
        others += want[c];
        shrinkable += want[c] - least[c];
    }
    // Too narrow for all: the other columns give up width, down to their headers.
    const int excess = least[stretch] - (available - others);
    if (excess > 0 && shrinkable > 0) {
        const int cut = std::min(excess, shrinkable);
        for (int c = 0; c < count; ++c) {
            if (c == stretch || want[c] == least[c])
                continue;
            const int part = int(qint64(want[c] - least[c]) * cut / shrinkable);
            want[c] -= part;
            others -= part;
        }
    }
    want[stretch] = std::max(least[stretch], available - others);
    for (int c = 0; c < count; ++c) {
        if (!header->isSectionHidden(c) && header->sectionSize(c) != want[c])
            header->resizeSection(c, want[c]);
    }
}

} // namespace notella
