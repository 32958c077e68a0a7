#include "serverquery.h"

#include "tivra.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <QThread>
#include <vector>

namespace notella::archive
{

struct ServerQuery::State {
    TTivraConnectionOpt connection;
    ServerRead read;
    std::atomic<bool> cancelled{false};
    std::atomic<unsigned long long> connectionId{0};
    // The further connections' ids, for cancel().
    std::mutex mutex;
    std::vector<unsigned long long> more;
    // Called in the thread; hands rows over to the query's firstRows.
    std::function<void(const TDBRecordsets &)> showFirst;
    // Written by the thread before it ends, read after its finished signal.
    bool ok = false;
    TDBRecordsets rows;
    QString error;
};

namespace
{

unsigned long long connectionIdOf(TTivra &db)
{
    return db.DB_SELECT(QStringLiteral("SELECT CONNECTION_ID() AS verbindung"))
               ? db.Recordset.GetValue(0, QStringLiteral("verbindung")).toULongLong()
               : 0;
}

class MoreConnections : public ServerConnections
{
public:
    explicit MoreConnections(ServerQuery::State &state) : m_state(state) {}
    bool open(TTivra &db) override;
    bool cancelled() const override;
    void showFirst(const TDBRecordsets &rows) override;

private:
    ServerQuery::State &m_state;
};

void run(ServerQuery::State &s);

} // namespace

QString connectionError(TTivra &db)
{
    return db.DBConnection() ? db.DBConnection()->LastError.msg : QString();
}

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
    : ServerQuery(
          connection,
          [makeSelect = std::move(makeSelect)](TTivra &db, ServerConnections &more, TDBRecordsets &rows,
                                               QString &error) {
              // Making the statement may ask the server first; a cancel meanwhile stops that question.
              const QString select = makeSelect(db);
              if (more.cancelled())
                  return false;
              if (!db.DB_SELECT(select)) {
                  error = connectionError(db);
                  return false;
              }
              rows = std::move(db.Recordset);
              return true;
          },
          parent)
{
}

ServerQuery::ServerQuery(const TTivraConnectionOpt &connection, ServerRead read, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->connection = quietConnection(connection);
    m_state->read = std::move(read);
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
    // The thread object lives in this object's thread until the thread has
    // finished, so rows posted to it arrive there, and before finished.
    state->showFirst = [thread, self = QPointer<ServerQuery>(this),
                        weak = std::weak_ptr<State>(state)](const TDBRecordsets &rows) {
        QMetaObject::invokeMethod(
            thread,
            [self, weak, rows] {
                const std::shared_ptr<State> s = weak.lock();
                if (self && s && !s->cancelled)
                    emit self->firstRows(rows);
            },
            Qt::QueuedConnection);
    };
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
    std::vector<unsigned long long> ids;
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        ids = m_state->more;
    }
    // 0: still connecting; the thread sees the flag before it sends the statement.
    if (const unsigned long long id = m_state->connectionId)
        ids.push_back(id);
    if (ids.empty())
        return;
    QThread *killer = QThread::create([opt = m_state->connection, ids] {
        TTivra db;
        if (db.CreateDBConnection(opt)) {
            for (const unsigned long long id : ids)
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
        s.error = connectionError(db);
        return;
    }
    s.connectionId = connectionIdOf(db);
    MoreConnections more(s);
    s.ok = !s.cancelled && s.read(db, more, s.rows, s.error) && !s.cancelled;
    db.FreeDBConnection();
}

bool MoreConnections::open(TTivra &db)
{
    if (m_state.cancelled || !db.CreateDBConnection(m_state.connection))
        return false;
    const unsigned long long id = connectionIdOf(db);
    // Under the lock, so that cancel() either sees this id or this sees the flag.
    const std::lock_guard<std::mutex> lock(m_state.mutex);
    if (m_state.cancelled || id == 0) {
        db.FreeDBConnection();
        return false;
    }
    m_state.more.push_back(id);
    return true;
}

bool MoreConnections::cancelled() const
{
    return m_state.cancelled;
}

void MoreConnections::showFirst(const TDBRecordsets &rows)
{
    if (!m_state.cancelled && m_state.showFirst)
        m_state.showFirst(rows);
}

} // namespace

} // namespace notella::archive
