/*
 * Shows the letters of the archive by folder or search term, previews the selected one, and lets
 * the user load, delete, move or search letters. Against the embedded database a list is filled in
 * one go by fillList; against the server a ServerQuery reads it in a worker thread and its rows
 * come back through serverRowsArrived, folders page by page and searches in up to two deliveries.
 * Both ways share the list widget, while the m_page… fields, m_moreRows and m_shownFirst carry the
 * state between a request and its answer. setEnvironment has to come before the window is shown,
 * because showEvent already reads folders and letters through it.
 */
#include "archivewindow.h"

#include "archivepreview.h"
#include "archivesearch.h"
#include "archivesql.h"
#include "columnfit.h"
#include "dialogs.h"
#include "germanorder.h"
#include "pagezoom.h"
#include "qtdeletekey.h"
#include "qticons.h"
#include "qtstatuspanel.h"
#include "searchindex.h"
#include "searchslices.h"
#include "serverquery.h"
#include "serversearch.h"
#include "sqlquote.h"
#include "sqlstrings.h"
#include "startupstatus.h"
#include "tivra.h"
#include "tivralistview.h"

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>

using notella::dialogs;
namespace archive = notella::archive;

const QString ArchiveWindow::CabinetText = QStringLiteral("Aktenschrank (alle Schreiben)");
const QString ArchiveWindow::DeleteLetterQuestion =
    QStringLiteral("Soll das Schreiben wirklich gelöscht werden!?");
const QString ArchiveWindow::FolderDeletedText = QStringLiteral("Aktenordner gelöscht!");
const QString ArchiveWindow::FolderNotDeletableText =
    QStringLiteral("Dieser Aktenordner kann nicht gelöscht werden!");
const QString ArchiveWindow::NewFolderTitle = QStringLiteral("Bitte den Aktenordner angeben!");
const QString ArchiveWindow::NewFolderPrompt =
    QStringLiteral("Bitte geben Sie den neuen Namen des Aktenordners an!");
const QString ArchiveWindow::SearchTitle = QStringLiteral("Dokumentensuche");
const QString ArchiveWindow::SearchPrompt = QStringLiteral("Bitte Suchbegriff(e) eingeben!");

namespace
{

// Column, caption and width belong together by position: uebersichtdokempf is headed "Empfänger"
// and gets 130 pixels from ShowWidths. A further column needs an entry in all three lists and in
// archive::proportionalWidths. The recipient has to stay first, since trimRecipients works on
// column 0.
const QStringList ListColumns = {QStringLiteral("uebersichtdokempf"), QStringLiteral("datum"),
                                 QStringLiteral("betreff")};
const QStringList ListCaptions = {QStringLiteral("Empfänger"), QStringLiteral("Datum"),
                                  QStringLiteral("Grund des Schreibens")};
// The widths of the first fill after the window is shown.
const QList<int> ShowWidths = {130, 80, 210};

// Tells the user what failed, with the database's reason when it gives one.
void reportFailure(TTivra *db, const QString &text)
{
    // A null db or a missing connection is allowed and leaves just the text; otherwise the
    // database's message follows after an empty line.
    const QString reason = db && db->DBConnection() ? db->DBConnection()->LastError.msg : QString();
    dialogs().error(QApplication::applicationName(),
                    reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason);
}

// The visible text is a mere symbol, so name serves both as tooltip and as the name that screen
// readers announce.
QToolButton *captionButton(QWidget *parent, const QString &objectName, const QString &text,
                           const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Builds the widgets and connections without touching the database: m_env is still empty here.
// Whatever depends on the data is set up in showEvent, at each opening.
ArchiveWindow::ArchiveWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ArchiveWindow"));
    setWindowTitle(QStringLiteral("Dokumentenverwaltung"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Lade Dokumente ..."));
    // The ribbon's caption row with its own buttons replaces the system caption bar.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowMaximized);
    resize(1100, 750);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *captionRow = new QWidget(this);
    captionRow->setObjectName(QStringLiteral("captionRow"));
    auto *captionLayout = new QHBoxLayout(captionRow);
    captionLayout->setContentsMargins(8, 2, 2, 2);
    auto *caption = new QLabel(windowTitle(), captionRow);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setAccessibleName(windowTitle());
    QFont captionFont = caption->font();
    captionFont.setBold(true);
    caption->setFont(captionFont);
    captionLayout->addWidget(caption, 1, Qt::AlignCenter);
    auto *minimise = captionButton(captionRow, QStringLiteral("captionMinimise"), QStringLiteral("_"),
                                   QStringLiteral("Minimieren"));
    auto *closeBox = captionButton(captionRow, QStringLiteral("captionClose"), QStringLiteral("✕"),
                                   QStringLiteral("Schließen"));
    captionLayout->addWidget(minimise);
    captionLayout->addWidget(closeBox);
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(closeBox, &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(captionRow);

    m_ribbon = new QTabWidget(this);
    m_ribbon->setObjectName(QStringLiteral("ribbon"));
    m_ribbon->setAccessibleName(QStringLiteral("Menüband"));
    auto *page = new QWidget(m_ribbon);
    page->setObjectName(QStringLiteral("pageStandard"));
    page->setAccessibleName(QStringLiteral("Standard"));
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(6, 4, 6, 4);
    pageLayout->setSpacing(4);
    pageLayout->addStretch();
    m_ribbon->addTab(page, QStringLiteral("Standard"));
    // The ribbon keeps the height it asks for, so the splitter, added with stretch 1, takes the
    // height that remains.
    m_ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_ribbon);

    m_btnLoad = addRibbonButton(
        QStringLiteral("btnLaden"), QStringLiteral("Schreiben laden"),
        QStringLiteral("Öffnet das in der Liste ausgewählte Schreiben und kehrt zum Hauptfenster zurück."));
    m_btnDelete =
        addRibbonButton(QStringLiteral("btnLoeschen"), QStringLiteral("Schreiben löschen"),
                        QStringLiteral("Löscht den in der Liste ausgewählten Eintrag aus der Datenbank."));
    m_btnSearch =
        addRibbonButton(QStringLiteral("btnSuchen"), QStringLiteral("Schreiben suchen"),
                        QStringLiteral("Öffnet einen Suchdialog womit Sie in den gespeicherten Dokumenten "
                                       "nach einem Begriff Ihrer Wahl suchen können."));
    m_btnNewFolder =
        addRibbonButton(QStringLiteral("btnOrdnerAnlegen"), QStringLiteral("Dokumentenordner anlegen"),
                        QStringLiteral("Legt einen neuen Ordner im Aktenschrank an in dem Ihre Dokumente "
                                       "übersichtlich abgelegt werden können."));
    m_btnClose =
        addRibbonButton(QStringLiteral("btnSchliessen"), QStringLiteral("Schließen"),
                        QStringLiteral("Schließt diese Verwaltung und kehrt zum Hauptfenster zurück."));
    connect(m_btnLoad, &QToolButton::clicked, this, &ArchiveWindow::loadSelected);
    connect(m_btnDelete, &QToolButton::clicked, this, &ArchiveWindow::deleteSelected);
    connect(m_btnSearch, &QToolButton::clicked, this, &ArchiveWindow::searchLetters);
    connect(m_btnNewFolder, &QToolButton::clicked, this, &ArchiveWindow::createFolder);
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::reject);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    auto *column = new QWidget(m_splitter);
    column->setObjectName(QStringLiteral("leftColumn"));
    // With this fixed width and the stretch factor on the preview column, a wider window benefits
    // the preview alone.
    column->setFixedWidth(431);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);

    m_tree = new QTreeWidget(column);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setAccessibleName(QStringLiteral("Aktenordner"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedHeight(180);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The chosen folder stays marked while the list has the focus.
    QPalette treePalette = m_tree->palette();
    treePalette.setColor(QPalette::Inactive, QPalette::Highlight,
                         treePalette.color(QPalette::Active, QPalette::Highlight));
    treePalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         treePalette.color(QPalette::Active, QPalette::HighlightedText));
    m_tree->setPalette(treePalette);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    columnLayout->addWidget(m_tree);

    m_list = new TTivraListView(column);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_fit = new notella::ColumnFit(m_list);
    m_list->setAccessibleName(QStringLiteral("Schreiben"));
    m_list->SetGridLines(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    notella::onDeleteKey(m_list, [this] { deleteSelected(); });
    columnLayout->addWidget(m_list, 1);
    // Both signals are needed. valueChanged covers the user's scrolling; rangeChanged covers a
    // list that grew or a window that was resized, where the end can come into view without any
    // scrolling, for instance when the first page does not even fill the list's height.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &ArchiveWindow::loadNextPageAtEnd);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ArchiveWindow::loadNextPageAtEnd);
    // Stays hidden except between setLoading(true) and setLoading(false).
    m_btnCancelLoad = new QPushButton(QStringLiteral("Laden abbrechen"), column);
    m_btnCancelLoad->setObjectName(QStringLiteral("btnLadenAbbrechen"));
    m_btnCancelLoad->setAccessibleName(m_btnCancelLoad->text());
    m_btnCancelLoad->setToolTip(QStringLiteral("Bricht das Lesen der Liste vom Datenbankserver ab (Esc)."));
    m_btnCancelLoad->hide();
    connect(m_btnCancelLoad, &QPushButton::clicked, this, &ArchiveWindow::cancelLoading);
    columnLayout->addWidget(m_btnCancelLoad);

    auto *previewColumn = new QWidget(m_splitter);
    previewColumn->setObjectName(QStringLiteral("previewColumn"));
    m_preview = new archive::ArchivePreviewView(previewColumn);
    auto *zoom = new notella::PageZoom(m_preview, previewColumn);
    zoom->setPaperMm(archive::ArchivePreviewView::paperMm());
    auto *previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(2);
    previewLayout->addWidget(zoom->zoomBar(previewColumn));
    previewLayout->addWidget(zoom, 1);
    m_splitter->addWidget(column);
    m_splitter->addWidget(previewColumn);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("treeMenu"));
    QAction *newFolder = m_treeMenu->addAction(QStringLiteral("einen neuen Aktenordner anlegen"));
    newFolder->setObjectName(QStringLiteral("miOrdnerAnlegen"));
    QAction *dropFolder = m_treeMenu->addAction(QStringLiteral("ausgewählten Aktenordner löschen"));
    dropFolder->setObjectName(QStringLiteral("miOrdnerLoeschen"));
    connect(newFolder, &QAction::triggered, this, &ArchiveWindow::createFolder);
    connect(dropFolder, &QAction::triggered, this, &ArchiveWindow::deleteSelectedFolder);
    // For a scroll area Qt reports this position in the viewport's coordinates, not the widget's,
    // hence the mapping through viewport().
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_listMenu->popup(m_list->viewport()->mapToGlobal(pos)); });

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &ArchiveWindow::folderSelectionChanged);
    connect(m_list, &TTivraListView::OnSelectItemEx, this,
            [this](QTreeWidgetItem *, bool selected, int key) { letterSelectionChanged(selected, key); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ArchiveWindow::loadSelected);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setAccessibleName(QStringLiteral("Statuszeile"));
    bar->setSizeGripEnabled(false);
    using Panel = notella::ClockStatusPanels::Panel;
    // The lock key lambda looks at m_env on each call rather than copying the function, because
    // setEnvironment replaces m_env after this constructor has run. Until then it answers nullopt.
    m_statusPanels = new notella::ClockStatusPanels(
        bar, {Panel::Text, Panel::Caps, Panel::Num, Panel::Scroll, Panel::Date},
        notella::ClockStatusPanels::Look::Centred,
        [this] { return m_env.lockKeys ? m_env.lockKeys() : std::nullopt; }, QStringLiteral("Statustext"));
    m_sbText = m_statusPanels->panel(Panel::Text);
    layout->addWidget(bar);

    setLetterButtonsEnabled(false);
}

// The two flags by which the window and one filling thread talk to each other. The window sets
// stop; the thread clears running as its last act. Both sides hold the object by shared_ptr, so a
// thread that is still finishing can use it after m_filling points to a newer one.
struct ArchiveWindow::Filling {
    std::atomic<bool> stop{false};
    std::atomic<bool> running{true};
};

ArchiveWindow::~ArchiveWindow()
{
    // Threads still talking to the server are stopped and waited for, so none outlives the program.
    if (m_filling)
        m_filling->stop = true;
    // Has to precede the loop: it moves the running query's thread into m_threads, where it is
    // waited for with the others. Entries whose thread has already deleted itself are null and
    // skipped; each wait lasts thirty seconds at most.
    dropQuery();
    for (const QPointer<QThread> &thread : std::as_const(m_threads))
        if (thread)
            thread->wait(30000);
}

// The list gets the connection too, as fillList lets it run its statement itself. A null tivra is
// tolerated: serverMode() is then false and ReloadFolders shows the cabinet node without folders.
void ArchiveWindow::setEnvironment(notella::ArchiveEnvironment environment)
{
    m_env = std::move(environment);
    m_list->SetTivra(m_env.tivra);
}

QToolButton *ArchiveWindow::addRibbonButton(const QString &objectName, const QString &caption,
                                            const QString &hint)
{
    QWidget *page = m_ribbon->widget(0);
    // Icons are found by the button's object name, so a new ribbon button needs an entry here;
    // without one the lookup yields an empty icon name.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("btnLaden"), QStringLiteral("document-open")},
        {QStringLiteral("btnLoeschen"), QStringLiteral("edit-delete")},
        {QStringLiteral("btnSuchen"), QStringLiteral("edit-find")},
        {QStringLiteral("btnOrdnerAnlegen"), QStringLiteral("folder-new")},
        {QStringLiteral("btnSchliessen"), QStringLiteral("window-close")},
    };
    return notella::addRibbonButton(page, objectName, caption, hint,
                                    notella::themeIcon(icons.value(objectName)));
}

// Relies on ReloadFolders creating the cabinet as the first top-level item. Null until the folders
// have been loaded once.
QTreeWidgetItem *ArchiveWindow::cabinetNode() const
{
    return m_tree->topLevelItem(0);
}

// Callers take a result of 0 or less as "no letter selected".
int ArchiveWindow::selectedLetter() const
{
    return m_list->GetSelItem();
}

void ArchiveWindow::setLetterButtonsEnabled(bool on)
{
    m_btnDelete->setEnabled(on);
    m_btnLoad->setEnabled(on);
}

void ArchiveWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from minimised: nothing is rebuilt
    setLetterButtonsEnabled(false);
    // The order matters: the three table flags below must be set before listFolder, which chooses
    // its statement by them. Rebuilding the tree selects no node and reports none, so the general
    // folder has to be listed explicitly at the end.
    ReloadFolders();
    // Asked at each opening: another workstation may have built the table since.
    m_listTable = serverMode() && m_env.tivra->ISTable(archive::serverListMarker());
    // m_listTable and m_listOrder exclude each other, one being for the server and the other for
    // the embedded file. m_sortKey builds on the list table and is not even asked for without it.
    m_listOrder = !serverMode() && m_env.tivra &&
                  m_env.tivra->ISTable(QString::fromLatin1(GermanOrder::ListOrder::Table));
    m_sortKey = m_listTable && m_env.tivra->ISTable(archive::serverSortKeyMarker());
    if (m_listTable)
        startSignatureFilling();
    listFolder(archive::generalFolder(), ShowWidths);
    m_statusPanels->start();
}

void ArchiveWindow::hideEvent(QHideEvent *event)
{
    // A spontaneous hide is a minimised window, where reading and filling go on. A real one stops
    // both; the next showEvent starts them afresh.
    if (!event->spontaneous()) {
        if (m_filling)
            m_filling->stop = true;
        cancelLoading();
        m_statusPanels->stop();
    }
    QDialog::hideEvent(event);
}

void ArchiveWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc stops a long listing first; the next Esc closes the window as usual.
    if (event->key() == Qt::Key_Escape && isLoading()) {
        cancelLoading();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// No connection counts as embedded mode. Code that runs after a true result may therefore use
// m_env.tivra without checking it.
bool ArchiveWindow::serverMode() const
{
    return m_env.tivra && m_env.tivra->DBType() == db_MYSQL;
}

bool ArchiveWindow::isLoading() const
{
    return m_query && m_query->isRunning();
}

void ArchiveWindow::cancelLoading()
{
    if (!isLoading())
        return;
    // setLoading(false) puts the earlier status text back, so the message about cancelling must be
    // written after it. m_pageOffset moves only when rows arrive: after a cancelled further page
    // it still points to that page, and scrolling at the end of the list asks for it again.
    dropQuery();
    setLoading(false);
    notella::setPanelText(m_sbText, QStringLiteral("Das Laden der Liste wurde abgebrochen."));
}

void ArchiveWindow::startSignatureFilling()
{
    // A filling that was told to stop does not count, even if its thread is still busy: when the
    // window is closed and quickly reopened, a new one starts beside it. Replacing m_filling is
    // then harmless, since the old one has either ended or already has its stop flag set.
    if (m_filling && m_filling->running && !m_filling->stop)
        return;
    auto filling = std::make_shared<Filling>();
    m_filling = filling;
    // The thread works on its own TTivra with a copy of the connection options and captures no
    // pointer to the window. It therefore shares neither the program's connection nor its
    // Recordset with the user interface.
    QThread *thread =
        QThread::create([opt = archive::quietConnection(m_env.tivra->DBConnectionOpt()), filling] {
            TTivra db;
            // Without a connection the work is skipped silently and tried again at a later
            // opening. A negative result from fillSearchSignatures skips the slicing as well.
            if (db.CreateDBConnection(opt)) {
                // Slices only from signatures: the blocks of the letters just signed are sliced again.
                if (archive::fillSearchSignatures(db, filling->stop) >= 0 &&
                    db.ISTable(archive::serverSliceMarker()))
                    archive::sliceSearchSignatures(db, filling->stop);
                db.FreeDBConnection();
            }
            // Must be reached on each path through the thread. If running stayed true,
            // startSignatureFilling would start no further filling until this one had been told to
            // stop.
            filling->running = false;
        });
    // The thread object deletes itself once finished, which turns its QPointer in m_threads to
    // null; removeAll then clears out such entries so the list does not grow with each opening.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    thread->start();
}

// Abandons the current query without waiting for it. The status text, cursor and cancel button are
// left alone, so a caller that keeps the window open has to call setLoading(false) afterwards.
void ArchiveWindow::dropQuery()
{
    if (!m_query)
        return;
    // Its thread may still be waiting for the server: it is waited for when the window goes.
    m_threads.append(m_query->thread());
    m_query->cancel();
    m_query.reset();
}

void ArchiveWindow::listFolder(const std::optional<QString> &folder, const QList<int> &widths)
{
    if (!serverMode()) {
        // The list order table helps only when the list is limited. With columns beginning "TOP
        // 500 " the limit is 500, and listOrderFolderSelect takes the key at offset 499 as its
        // upper bound; without a TOP the limit is 0 and folderSelect reads the folder in full.
        const int limit = archive::listLimit(m_env.archiveColumns);
        fillList(m_listOrder && limit > 0
                     ? archive::listOrderFolderSelect(m_env.archiveColumns, folder, limit)
                     : archive::folderSelect(m_env.archiveColumns, folder,
                                             m_env.tivra ? m_env.tivra->DBType() : db_MSAccess),
                 widths);
        return;
    }
    // These fields describe the request and are read again for each further page. m_moreRows must
    // be false before the query starts: emptying the list there can move the scroll bar, and
    // loadNextPageAtEnd would otherwise request a page to append before the first one has been
    // read.
    m_paging = true;
    m_pageFolder = folder;
    m_pageWidths = widths;
    m_pageOffset = 0;
    m_moreRows = false;
    startPageQuery(false);
}

// Requests the page at m_pageOffset of m_pageFolder; append is false for the first page, which
// replaces the list, and true for later ones.
void ArchiveWindow::startPageQuery(bool append)
{
    if (!m_sortKey) {
        startServerQuery(
            archive::serverPageSelect(m_env.archiveColumns, m_pageFolder, m_pageOffset, m_listTable), append);
        return;
    }
    // The page's sort key bounds are asked in the worker thread too.
    auto makeSelect = [columns = m_env.archiveColumns, folder = m_pageFolder,
                       offset = m_pageOffset](TTivra &db) {
        return archive::serverSortedPageSelect(db, columns, folder, offset);
    };
    startServerQuery(
        std::make_unique<archive::ServerQuery>(m_env.tivra->DBConnectionOpt(), std::move(makeSelect), this),
        append);
}

void ArchiveWindow::startServerQuery(const QString &select, bool append)
{
    startServerQuery(std::make_unique<archive::ServerQuery>(m_env.tivra->DBConnectionOpt(), select, this),
                     append);
}

// Both overloads and all server listings end here, so there is one running query at most. A query
// still under way is dropped in favour of the new one, whether it was reading a page or a search.
void ArchiveWindow::startServerQuery(std::unique_ptr<notella::archive::ServerQuery> query, bool append)
{
    // setLoading(false) is needed although loading starts again right away: it restores the status
    // text from before the old query. Without it, setLoading(true) below would save the "wird
    // gelesen" message as the text to return to.
    if (isLoading()) {
        dropQuery();
        setLoading(false);
    }
    if (!append) {
        // Emptying the list reports deselections; they are no choice of the user.
        const QSignalBlocker blocker(m_list);
        m_list->LoadRecordset({}, m_pageWidths, ListColumns, ListCaptions, QStringLiteral("id"));
        clearPreview();
    }
    m_query = std::move(query);
    // The signals are connected before start(), so that even a very quick answer finds its
    // receiver. append is captured by value because it belongs to this request alone.
    connect(m_query.get(), &archive::ServerQuery::finished, this,
            [this, append](bool ok, const TDBRecordsets &rows, const QString &error) {
                serverRowsArrived(ok, rows, error, append);
            });
    connect(m_query.get(), &archive::ServerQuery::firstRows, this, &ArchiveWindow::serverFirstRowsArrived);
    // A search cancelled after its first hits leaves its count behind; it must not be applied to
    // the rows of this query.
    m_shownFirst = 0;
    setLoading(true);
    m_query->start();
}

// Calls have to alternate: switching on saves the status text and switching off restores it, so
// switching on twice would save the loading message itself.
void ArchiveWindow::setLoading(bool on)
{
    if (on) {
        m_statusBeforeLoading = m_sbText->text();
        notella::setPanelText(m_sbText, QStringLiteral("Die Liste wird vom Datenbankserver gelesen …"));
        // The viewport has had a cursor of its own since the constructor and would not follow the
        // window's, so it is set separately.
        m_list->viewport()->setCursor(Qt::WaitCursor);
        setCursor(Qt::BusyCursor);
    } else {
        notella::setPanelText(m_sbText, m_statusBeforeLoading);
        m_list->viewport()->setCursor(Qt::PointingHandCursor);
        unsetCursor();
    }
    m_btnCancelLoad->setVisible(on);
}

void ArchiveWindow::serverRowsArrived(bool ok, const TDBRecordsets &rows, const QString &error, bool append)
{
    // Deleted later: this runs inside its signal, and filling the list may start the next page.
    if (m_query)
        m_query.release()->deleteLater();
    // Comes before the results are written to the status panel, as it restores the old text there.
    // It also has to precede showRows, which can start the next page and with it another
    // setLoading(true).
    setLoading(false);
    if (!ok) {
        // Keeps scrolling from repeating a request that has just failed. Rows of earlier pages
        // stay in the list.
        m_moreRows = false;
        dialogs().error(QApplication::applicationName(),
                        QStringLiteral("Die Schreiben konnten nicht vom Datenbankserver gelesen werden!") +
                            (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
        return;
    }
    // Before the list grows: a grown list may ask for the next page at once.
    if (m_paging) {
        // A full page is taken as a sign that more may follow. For 600 letters the pages bring
        // 250, 250 and 100 rows, and the third ends the reading. For exactly 500 the second page
        // is still full, so a third request is made, brings 0 rows and sets m_moreRows to false.
        m_pageOffset += rows.Rows();
        m_moreRows = rows.Rows() == archive::ServerPageRows;
    }
    // The first hits shown already stay, with what the selection made of them,
    // unless a letter changed meanwhile so that the list begins otherwise.
    const int shown = std::exchange(m_shownFirst, 0);
    // The shown lines can stay only if the full result starts with the same keys. If 7 and 12 are
    // shown and the result is 7, 12, 30, showRows appends from row 2 on. If it is 7, 9, 12, the
    // comparison fails at the second row and the list is filled anew.
    bool kept = !append && shown > 0 && shown <= rows.Rows() && m_list->topLevelItemCount() == shown;
    const int key = rows.ColumnIndex(QStringLiteral("id"));
    for (int i = 0; kept && i < shown; ++i)
        kept = m_list->KeyAt(i) == rows.GetValue(i, key);
    if (kept) {
        showRows(rows, true, shown);
    } else {
        // Filling anew drops the selection with the list's signals blocked, so the preview of a
        // letter chosen among the first hits has to be cleared here.
        if (shown > 0)
            clearPreview();
        showRows(rows, append);
    }
    // Folder pages keep the restored status text; only a search reports its number of hits.
    if (!m_paging) {
        notella::setPanelText(m_sbText, QStringLiteral("Suchtext: ") + m_searchTerm +
                                            QStringLiteral(" · Treffer: ") +
                                            QString::number(m_list->topLevelItemCount()));
    }
}

void ArchiveWindow::serverFirstRowsArrived(const TDBRecordsets &rows)
{
    showRows(rows, false);
    // serverRowsArrived compares this many lines with the full result. The query is still running
    // at this point, so the cancel button stays visible and Esc still stops it.
    m_shownFirst = m_list->topLevelItemCount();
    // The lines are there to be chosen while the rest is read.
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    notella::setPanelText(m_sbText, QStringLiteral("Suchtext: ") + m_searchTerm +
                                        QStringLiteral(" · erste Treffer: ") + QString::number(m_shownFirst) +
                                        QStringLiteral(", weitere werden gelesen …"));
}

// With append, from is the first row of rows to add, and the lines already there keep their
// selection. Without it the list is replaced and from has no effect.
void ArchiveWindow::showRows(const TDBRecordsets &rows, bool append, int from)
{
    // Taken before the list grows, so that just the new lines are trimmed. Columns are fitted for
    // a new list only; appended pages leave the widths as they are.
    const int before = append ? m_list->topLevelItemCount() : 0;
    if (append) {
        m_list->AppendRecordset(rows, from);
    } else {
        const QSignalBlocker blocker(m_list);
        m_list->LoadRecordset(rows, m_pageWidths, ListColumns, ListCaptions, QStringLiteral("id"));
    }
    trimRecipients(before);
    if (!append)
        m_fit->fit();
}

void ArchiveWindow::loadNextPageAtEnd()
{
    // Scroll signals come in quick succession; isLoading() holds them to one request at a time,
    // and m_paging keeps search results from being continued as a folder.
    if (!m_paging || !m_moreRows || isLoading())
        return;
    // With a maximum of 200 and a page step of 20, the next page is requested from value 180 on. A
    // maximum of 0 means that all lines fit without scrolling, so the user could not ask for more
    // and the page is fetched at once.
    const QScrollBar *bar = m_list->verticalScrollBar();
    // The next page is asked for a screenful before the end, so scrolling rarely waits.
    if (bar->maximum() > 0 && bar->value() < bar->maximum() - bar->pageStep())
        return;
    startPageQuery(true);
}

// Rebuilds the folder tree and the list's context menu from the same rows, so that both offer the
// same folders. The letter list is not refreshed; callers that need that do it themselves.
void ArchiveWindow::ReloadFolders()
{
    TDBRecordsets folders;
    if (m_env.tivra) {
        TTivraSQLStrings statement;
        statement.SetTivra(m_env.tivra);
        statement.SetSQLTyp(st_SELECT);
        statement.SetSQLString({QStringLiteral("SELECT distinct * FROM schubkasten") +
                                GermanOrder::orderBy({QStringLiteral("gruppe")}, m_env.tivra->DBType())});
        // A failed SELECT hands back the previous statement's rows: they are no folders.
        if (!statement.LoadSQLEx({}, folders)) {
            folders.ClearRecordset();
            reportFailure(m_env.tivra, QStringLiteral("Die Aktenordner konnten nicht gelesen werden!"));
        }
    }

    m_listMenu->clear();
    // A mere heading: no slot is connected to it. The folder entries below it lead to
    // moveSelectedTo.
    QAction *heading = m_listMenu->addAction(QStringLiteral("In den Ordner kopieren:"));
    heading->setObjectName(QStringLiteral("miKopierenNach"));
    m_listMenu->addSeparator();

    // Clearing the tree would report a changed selection and make folderSelectionChanged list a
    // folder in the middle of the rebuilding.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    auto *cabinet = new QTreeWidgetItem(m_tree, {CabinetText});
    cabinet->setData(0, Qt::AccessibleTextRole, CabinetText);
    // A node's text is the folder's name itself: it is read back for listing and deleting, so it
    // must not be decorated.
    for (int row = 0; row < folders.Rows(); ++row) {
        const QString name = folders.GetValue(row, QStringLiteral("gruppe"));
        QAction *item = m_listMenu->addAction(name);
        connect(item, &QAction::triggered, this, [this, name] { moveSelectedTo(name); });
        new QTreeWidgetItem(cabinet, {name});
    }
    cabinet->setExpanded(true);
}

// Runs the statement in the calling thread and returns with the list complete, which is why
// searchLetters can count the hits directly afterwards.
void ArchiveWindow::fillList(const QString &select, const QList<int> &widths)
{
    // Emptying the list reports deselections; they are no choice of the user.
    const QSignalBlocker blocker(m_list);
    m_list->LoadSQL(select, widths, ListColumns, ListCaptions, QStringLiteral("id"));
    trimRecipients(0);
    m_fit->fit();
    // The refilled list has no selection, so no letter is previewed any more.
    clearPreview();
}

void ArchiveWindow::trimRecipients(int from)
{
    // Without a firm the joined name starts with the blank that joins it.
    for (int i = from; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        item->setText(0, item->text(0).trimmed());
    }
}

void ArchiveWindow::clearPreview()
{
    m_preview->document()->clear();
    m_preview->formatPages();
}

void ArchiveWindow::ShowFolder(const std::optional<QString> &folder)
{
    // For a list 431 pixels wide a hundredth is 4 in whole numbers, which gives columns of 120,
    // 100 and 200 pixels.
    listFolder(folder, archive::proportionalWidths(m_list->width()));
}

void ArchiveWindow::folderSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *node = selected.first();
    // The cabinet is recognised by its node, not its text, so a folder that happens to bear the
    // same name is still listed as a folder. nullopt stands for the letters of all folders.
    ShowFolder(node == cabinetNode() ? std::nullopt : std::optional<QString>(node->text(0)));
}

void ArchiveWindow::letterSelectionChanged(bool selected, int key)
{
    setLetterButtonsEnabled(true);
    // Moving the selection reports the old row's deselection first; only the
    // last change is previewed.
    if (!selected) {
        if (m_list->selectedItems().isEmpty())
            clearPreview();
        return;
    }
    BuildArchivePreview(key);
}

void ArchiveWindow::BuildArchivePreview(int id)
{
    if (!m_env.tivra)
        return;
    TTivra &db = *m_env.tivra;
    // The list holds only the archive columns, so the full letter is fetched here, on the
    // program's own connection. If that fails, the preview and status text stay as they were.
    if (!db.DB_SELECT(QStringLiteral("SELECT * FROM dokumente WHERE id=") + QString::number(id)))
        return;
    // A reference into the connection's Recordset, not a copy: another SELECT on db before
    // previewLines has run would replace the letter being previewed.
    const TDBRecordsets &row = db.Recordset;
    notella::setPanelText(m_sbText, QStringLiteral("Empfänger: ") + row.GetValue(0, QStringLiteral("e0")) +
                                        u' ' + row.GetValue(0, QStringLiteral("e1")));
    // Applies to the whole application until restored, so no return may be added before
    // restoreOverrideCursor().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextDocument &doc = *m_preview->document();
    archive::buildPreviewDocument(doc, archive::previewLines(row));
    archive::applyPreviewFont(doc, m_env.letterFont ? m_env.letterFont() : QString());
    m_preview->formatPages();
    QApplication::restoreOverrideCursor();
}

void ArchiveWindow::loadSelected()
{
    const int id = selectedLetter();
    if (id > 0) {
        // The open letter is saved first, because loading replaces it. A missing callback counts
        // as saved; a false result skips the loading, yet the window closes in either case, as it
        // does when no letter is selected.
        const bool saved = !m_env.saveOpenLetter || m_env.saveOpenLetter();
        if (saved && m_env.loadLetter)
            m_env.loadLetter(id);
    }
    accept();
}

void ArchiveWindow::deleteSelected()
{
    // Checked here although the button is disabled without a letter, since the Delete key in the
    // list leads here as well.
    const int id = selectedLetter();
    if (id <= 0 || !m_env.tivra)
        return;
    notella::MessageRequest question;
    question.icon = notella::MsgIcon::Warning;
    question.caption = QApplication::applicationName();
    question.text = DeleteLetterQuestion;
    question.buttons = notella::MsgButton::Yes | notella::MsgButton::No;
    if (dialogs().message(question) != notella::MsgButton::Yes)
        return;
    TTivraSQLStrings statement;
    statement.SetTivra(m_env.tivra);
    statement.SetSQLTyp(st_COMMAND);
    // LoadSQL puts the id in place of %d.
    statement.SetSQLString({QStringLiteral("DELETE FROM dokumente  WHERE ID=%d")});
    if (!statement.LoadSQL({id}))
        reportFailure(m_env.tivra, QStringLiteral("Das Schreiben konnte nicht gelöscht werden!"));
    setLetterButtonsEnabled(false);
    // The general folder is listed afterwards, whichever folder or search was shown before and
    // also when deleting failed. The refilled list has no selection, hence the disabled buttons.
    ShowFolder(archive::generalFolder());
}

void ArchiveWindow::moveSelectedTo(const QString &target)
{
    // A copy: the menu item that holds the name is rebuilt below.
    const QString folder = target;
    const int id = selectedLetter();
    if (id <= 0 || !m_env.tivra)
        return;
    TTivra &db = *m_env.tivra;
    // Another workstation may have deleted the folder since the menu was filled: a
    // letter filed in a missing folder would show in none.
    if (!db.DB_SELECT(archive::folderExistsSelect(folder, db.DBType()))) {
        reportFailure(&db, QStringLiteral("Das Schreiben konnte nicht verschoben werden!"));
        return;
    }
    // The SELECT itself succeeded, so no row means that the folder is gone. Reloading the folders
    // removes it from the tree and the menu.
    if (db.Recordset.Rows() < 1) {
        dialogs().error(QApplication::applicationName(),
                        QStringLiteral("Den Aktenordner \"%1\" gibt es nicht mehr. Das Schreiben wurde nicht "
                                       "verschoben.")
                            .arg(folder));
        ReloadFolders();
        return;
    }
    // Only the folder name in the letter's own row changes, so the letter leaves its old folder
    // and no second one is created.
    if (!db.DB_Update(archive::moveLetterStatement(id, folder, db.DBType()))) {
        reportFailure(&db, QStringLiteral("Das Schreiben konnte nicht verschoben werden!"));
        return;
    }
    // The tree keeps its node; the list shows where the letter went.
    ShowFolder(folder);
}

void ArchiveWindow::createFolder()
{
    const std::optional<QString> name = dialogs().inputBox(NewFolderTitle, NewFolderPrompt, QString());
    if (!name || !m_env.tivra)
        return;
    QString folder = *name;
    // Each double quote typed becomes two apostrophes before the statement is built: Amt "Nord" is
    // passed on as Amt ''Nord''. searchLetters does the same with its term.
    folder.replace(u'"', QStringLiteral("''"));
    if (!m_env.tivra->DB_INSERT(archive::insertFolderStatement(folder, m_env.tivra->DBType())))
        reportFailure(m_env.tivra, QStringLiteral("Der Aktenordner konnte nicht angelegt werden!"));
    setLetterButtonsEnabled(false);
    ReloadFolders();
}

void ArchiveWindow::deleteSelectedFolder()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    QTreeWidgetItem *node = selected.isEmpty() ? nullptr : selected.first();
    // The cabinet stands for all letters and is no row in schubkasten; the general folder must
    // remain because new letters go there.
    if (!node || node == cabinetNode() || node->text(0) == archive::generalFolder() || !m_env.tivra) {
        dialogs().showMessage(FolderNotDeletableText);
        return;
    }
    // The statement names only schubkasten. Letters filed under the folder keep its name in their
    // own rows and can still be found through the cabinet node, which lists without a folder
    // condition.
    if (m_env.tivra->DB_Delete(archive::deleteFolderStatement(node->text(0), m_env.tivra->DBType())))
        dialogs().showMessage(FolderDeletedText);
    else
        reportFailure(m_env.tivra, QStringLiteral("Der Aktenordner konnte nicht gelöscht werden!"));
    setLetterButtonsEnabled(false);
    ReloadFolders();
}

void ArchiveWindow::searchLetters()
{
    // No answer from the dialog is treated like an empty term, so the search still runs.
    QString term = dialogs().inputBox(SearchTitle, SearchPrompt, QString()).value_or(QString());
    term.replace(u'"', QStringLiteral("''"));
    if (serverMode()) {
        // A search reads every letter on the server: in the background, the first hits first.
        m_paging = false;
        // Term and widths are kept in members because the rows arrive after this method has
        // returned; both result handlers read them for the status text and the columns.
        m_searchTerm = term;
        m_pageWidths = archive::proportionalWidths(m_list->width());
        // Read over several connections; with the list table through its signatures.
        auto read = [columns = m_env.archiveColumns, term, signatures = m_listTable](
                        TTivra &db, archive::ServerConnections &more, TDBRecordsets &rows, QString &error) {
            return archive::serverSearch(db, more, columns, term, signatures, rows, error);
        };
        startServerQuery(
            std::make_unique<archive::ServerQuery>(m_env.tivra->DBConnectionOpt(), std::move(read), this),
            false);
        return;
    }
    // In embedded mode searchListSelect picks the quickest way to the hits and returns a finished
    // statement, which fillList then runs like a folder's.
    fillList(archive::searchListSelect(m_env.tivra, m_env.archiveColumns, term),
             archive::proportionalWidths(m_list->width()));
    notella::setPanelText(m_sbText, QStringLiteral("Suchtext: ") + term + QStringLiteral(" · Treffer: ") +
                                        QString::number(m_list->topLevelItemCount()));
}
