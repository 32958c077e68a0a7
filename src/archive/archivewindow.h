#pragma once
// "Dokumentenverwaltung": the stored letters by folder, a page preview of the
// selected one, and loading, deleting, moving and searching them; the folders
// are created and deleted here too.

#include "lockkeys.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

class QAction;
class QLabel;
class QPushButton;
class TDBRecordsets;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTivra;
class TTivraListView;

namespace notella
{

class ColumnFit;

namespace archive
{
class ArchivePreviewView;
class ServerQuery;
} // namespace archive
class ClockStatusPanels;

// What the archive needs of the rest of the program; the main window fills it
// in, because this library cannot know the main window or the session.
struct ArchiveEnvironment {
    TTivra *tivra = nullptr; // the main connection
    // The data mode's columns between SELECT and FROM dokumente (the local
    // form limits the list to 250 rows).
    QString archiveColumns;
    // Saves the letter still open in the main window; false when it could not
    // be stored or the user keeps a letter that cannot be stored, which keeps
    // it open instead of loading over it.
    std::function<bool()> saveOpenLetter;
    // Fills the main window from the stored letter with this key.
    std::function<void(int)> loadLetter;
    // The print preview's letter font; empty: the platform's default font.
    std::function<QString()> letterFont;
    // The lock key states; nullopt where the platform does not tell.
    LockKeysSource lockKeys;
};

} // namespace notella

class ArchiveWindow : public QDialog
{
    Q_OBJECT
public:
    static const QString CabinetText;
    static const QString DeleteLetterQuestion;
    static const QString FolderDeletedText;
    static const QString FolderNotDeletableText;
    static const QString NewFolderTitle;
    static const QString NewFolderPrompt;
    static const QString SearchTitle;
    static const QString SearchPrompt;

    explicit ArchiveWindow(QWidget *parent = nullptr);
    ~ArchiveWindow() override;

    void setEnvironment(notella::ArchiveEnvironment environment);
    const notella::ArchiveEnvironment &environment() const { return m_env; }

    // Refills the folder tree and the list's folder menu.
    void ReloadFolders();
    // Refills the list with one folder's letters, or all letters for nullopt.
    // On the server the list is read in pages in the background: the first
    // page shows as soon as it is there, the next when the list is scrolled
    // to its end; isLoading() meanwhile, and Esc or "Laden abbrechen" stops it.
    void ShowFolder(const std::optional<QString> &folder);
    bool isLoading() const;
    void cancelLoading();
    // Builds the preview of one stored letter, with the letter font applied.
    void BuildArchivePreview(int id);

    // The commands of the ribbon and the menus.
    void loadSelected();
    void deleteSelected();
    void searchLetters();
    void createFolder();
    void deleteSelectedFolder();
    void moveSelectedTo(const QString &folder);

    // The letter whose list selection changed last; -1 when none since the last fill.
    int selectedLetter() const;

    QToolButton *loadButton() const { return m_btnLoad; }
    QToolButton *deleteButton() const { return m_btnDelete; }
    QToolButton *searchButton() const { return m_btnSearch; }
    QToolButton *newFolderButton() const { return m_btnNewFolder; }
    QToolButton *closeButton() const { return m_btnClose; }
    QTreeWidget *folderTree() const { return m_tree; }
    QTreeWidgetItem *cabinetNode() const;
    TTivraListView *letterList() const { return m_list; }
    QMenu *treeMenu() const { return m_treeMenu; }
    QMenu *listMenu() const { return m_listMenu; }
    notella::archive::ArchivePreviewView *preview() const { return m_preview; }
    QLabel *statusText() const { return m_sbText; }
    QPushButton *cancelLoadButton() const { return m_btnCancelLoad; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QToolButton *addRibbonButton(const QString &objectName, const QString &caption, const QString &hint);
    void fillList(const QString &select, const QList<int> &widths);
    void setLetterButtonsEnabled(bool on);
    void folderSelectionChanged();
    void letterSelectionChanged(bool selected, int key);
    void clearPreview();
    bool serverMode() const;
    void listFolder(const std::optional<QString> &folder, const QList<int> &widths);
    void startServerQuery(const QString &select, bool append);
    void startPageQuery(bool append);
    void startServerQuery(std::unique_ptr<notella::archive::ServerQuery> query, bool append);
    void serverRowsArrived(bool ok, const TDBRecordsets &rows, const QString &error, bool append);
    void serverFirstRowsArrived(const TDBRecordsets &rows);
    void showRows(const TDBRecordsets &rows, bool append, int from = 0);
    void trimRecipients(int from);
    void loadNextPageAtEnd();
    void setLoading(bool on);
    void dropQuery();
    void startSignatureFilling();

    notella::ArchiveEnvironment m_env;
    QTabWidget *m_ribbon;
    QToolButton *m_btnLoad;
    QToolButton *m_btnDelete;
    QToolButton *m_btnSearch;
    QToolButton *m_btnNewFolder;
    QToolButton *m_btnClose;
    QSplitter *m_splitter;
    QTreeWidget *m_tree;
    TTivraListView *m_list;
    notella::ColumnFit *m_fit;
    notella::archive::ArchivePreviewView *m_preview;
    QMenu *m_treeMenu;
    QMenu *m_listMenu;
    notella::ClockStatusPanels *m_statusPanels;
    QLabel *m_sbText;
    QPushButton *m_btnCancelLoad;

    // The listing being read from the server.
    std::unique_ptr<notella::archive::ServerQuery> m_query;
    bool m_paging = false;    // a folder in pages (not a search)
    bool m_listTable = false; // the server keeps the narrow list table
    bool m_listOrder = false; // the embedded database keeps the list order's table
    bool m_sortKey = false;   // … with sort keys, so that a page sorts only its neighbourhood
    std::optional<QString> m_pageFolder;
    QList<int> m_pageWidths;
    int m_pageOffset = 0;
    bool m_moreRows = false;
    QString m_searchTerm;
    int m_shownFirst = 0; // the lines a search showed before it had read every hit
    QString m_statusBeforeLoading;
    // The background filling of the server's search signatures.
    struct Filling;
    std::shared_ptr<Filling> m_filling;
    // Worker threads still running, waited for when the window goes.
    QList<QPointer<QThread>> m_threads;
};
