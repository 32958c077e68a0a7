#pragma once
// One SELECT on the database server, run on a connection of its own in a
// thread of its own, so that the archive window stays usable while a large
// archive is read; cancel() stops the statement on the server.

#include "dbrecordsets.h"
#include "tivratypes.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

class TTivra;

namespace notella::archive
{

// The settings of a connection that never shows a message box: for threads
// other than the GUI's and for work the user need not hear about.
TTivraConnectionOpt quietConnection(TTivraConnectionOpt opt);

// The last message of db's connection, empty without one.
QString connectionError(TTivra &db);

// What a query's read function has of the query besides its own connection:
// further connections to read over (cancel() stops their statements too), and
// a way to show the list's first rows while the rest is still read.
class ServerConnections
{
public:
    virtual ~ServerConnections() = default;
    // Connects db with the query's settings; false when the query was cancelled or the server refuses.
    virtual bool open(TTivra &db) = 0;
    virtual bool cancelled() const = 0;
    // Hands rows that the final rows will begin with to ServerQuery::firstRows.
    virtual void showFirst(const TDBRecordsets &rows) = 0;
};

// Reads a query's rows on its connection db and on any opened through more;
// false with error set (or nothing, when cancelled) on failure.
using ServerRead =
    std::function<bool(TTivra &db, ServerConnections &more, TDBRecordsets &rows, QString &error)>;

class ServerQuery : public QObject
{
    Q_OBJECT
public:
    // connection: the main connection's settings; messages are never shown from the thread.
    ServerQuery(const TTivraConnectionOpt &connection, const QString &select, QObject *parent = nullptr);
    // The statement is made on the query's own connection first (it may ask the server).
    ServerQuery(const TTivraConnectionOpt &connection, std::function<QString(TTivra &)> makeSelect,
                QObject *parent = nullptr);
    // The rows are read by a function of its own, possibly over several connections.
    ServerQuery(const TTivraConnectionOpt &connection, ServerRead read, QObject *parent = nullptr);
    // Cancels a statement still running; its thread ends on its own.
    ~ServerQuery() override;

    void start();
    // Stops the statements on the server (KILL QUERY through a connection of
    // its own, also in a thread, so that a server that is gone blocks nothing).
    // finished is not emitted after this.
    void cancel();
    bool isRunning() const { return m_running; }
    // The thread while it runs, to be waited for before the program ends.
    QThread *thread() const { return m_thread; }

signals:
    // Before finished, at most once: the rows the final ones will begin with
    // (unless letters changed meanwhile).
    void firstRows(const TDBRecordsets &rows);
    // ok false: error holds the server's or the connection's message.
    void finished(bool ok, const TDBRecordsets &rows, const QString &error);

public:
    // What the thread shares with this object; public only for the thread's function.
    struct State;

private:
    std::shared_ptr<State> m_state;
    bool m_running = false;
    QPointer<QThread> m_thread;
};

} // namespace notella::archive
