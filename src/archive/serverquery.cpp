#include "serverquery.h"

#include "tivra.h"

#include <atomic>
#include <QThread>

namespace notella::archive
{

struct ServerQuery::State {
    TTivraConnectionOpt connection;
    std::function<QString(TTivra &)> makeSelect;
    std::atomic<bool> cancelled{false};
    std::atomic<unsigned long long> connectionId{0};
    // Written by the thread before it ends, read after its finished signal.
    bool ok = false;
    TDBRecordsets rows;
    QString error;
};

namespace
{

QString lastError(TTivra &db)
{
    return db.DBConnection() ? db.DBConnection()->LastError.msg : QString();
}

void run(ServerQuery::State &s);

} // namespace

TTivraConnectionOpt quietConnection(TTivraConnectionOpt opt)
{
    // A message box from another thread than the GUI's would take the program down.
    opt.CanShowMsg = false;
    opt.CanCreateAccessDB = false;
    return opt;
}

ServerQuery::ServerQuery(const TTivraConnectionOpt &connection, const QString &select, QObject *parent)
    : ServerQuery(
          connection, [select](TTivra &) { return select; }, parent)
{
}

ServerQuery::ServerQuery(const TTivraConnectionOpt &connection, std::function<QString(TTivra &)> makeSelect,
                         QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->connection = quietConnection(connection);
    m_state->makeSelect = std::move(makeSelect);
}

ServerQuery::~ServerQuery()
{
    if (m_running)
        cancel();
}

void ServerQuery::start()
{
    if (m_running)
        return;
    m_running = true;
    std::shared_ptr<State> state = m_state;
    // Not owned by this object: the thread may outlive a cancelled query.
    QThread *thread = QThread::create([state] { run(*state); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, state] {
        m_running = false;
        if (state->cancelled)
            return;
        emit finished(state->ok, state->rows, state->error);
    });
    m_thread = thread;
    thread->start();
}

void ServerQuery::cancel()
{
    if (!m_running || m_state->cancelled.exchange(true))
        return;
    m_running = false;
    const unsigned long long id = m_state->connectionId;
    if (id == 0)
        return; // still connecting: the thread sees the flag before it sends the statement
    QThread *killer = QThread::create([opt = m_state->connection, id] {
        TTivra db;
        if (db.CreateDBConnection(opt)) {
            db.DB_Command(QStringLiteral("KILL QUERY ") + QString::number(id));
            db.FreeDBConnection();
        }
    });
    connect(killer, &QThread::finished, killer, &QObject::deleteLater);
    killer->start();
}

namespace
{

void run(ServerQuery::State &s)
{
    TTivra db;
    if (s.cancelled || !db.CreateDBConnection(s.connection)) {
        s.error = lastError(db);
        return;
    }
    if (db.DB_SELECT(QStringLiteral("SELECT CONNECTION_ID() AS verbindung")))
        s.connectionId = db.Recordset.GetValue(0, QStringLiteral("verbindung")).toULongLong();
    if (!s.cancelled) {
        // Making the statement may ask the server first; a cancel meanwhile stops that question.
        const QString select = s.makeSelect(db);
        s.ok = !s.cancelled && db.DB_SELECT(select);
        if (s.ok)
            s.rows = std::move(db.Recordset);
        else
            s.error = lastError(db);
    }
    db.FreeDBConnection();
}

} // namespace

} // namespace notella::archive
