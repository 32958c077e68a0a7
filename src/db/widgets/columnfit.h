#pragma once
// Keeps the columns of a list filling the list's width: no column cut off
// while an empty strip stays on the right, and none narrower than its header.

#include <QObject>

class QTreeView;

namespace notella
{

class ColumnFit : public QObject
{
    Q_OBJECT
public:
    // stretchColumn takes the width the others leave; -1 picks the column with
    // the widest contents each time the list is fitted.
    explicit ColumnFit(QTreeView *view, int stretchColumn = -1);

    // Sizes each column to its contents, within its header text and a third
    // of the view, and gives the stretch column the rest. Runs by itself when
    // the view changes its width; call it after the list is refilled.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *m_view;
    QWidget *m_viewport;
    int m_stretch;
};

} // namespace notella
