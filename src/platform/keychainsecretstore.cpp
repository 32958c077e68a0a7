#include "keychainsecretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>
#include <QTimer>

namespace notella
{

namespace
{

// Runs the job to its end or to the timeout. The job deletes itself when it
// finishes, also after a timeout, so nothing of it is left behind.
SecretStore::Status runJob(QKeychain::Job *job, int timeoutMs, QString *error)
{
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The job may still answer later; it cleans itself up then.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        *error = QStringLiteral("Der Schlüsselbund antwortet nicht.");
        return SecretStore::Status::Failed;
    }
    const QKeychain::Error code = job->error();
    *error = code == QKeychain::NoError ? QString() : job->errorString();
    job->deleteLater();
    if (code == QKeychain::NoError)
        return SecretStore::Status::Ok;
    return code == QKeychain::EntryNotFound ? SecretStore::Status::NotFound : SecretStore::Status::Failed;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{
}

SecretStore::Status KeychainSecretStore::read(const QString &key, QString *value)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // Never a clear-text file beside the data when the desktop has no store.
    job->setInsecureFallback(false);
    const Status s = runJob(job, m_timeoutMs, &m_error);
    if (s == Status::Ok && value)
        *value = job->textData();
    return s;
}

SecretStore::Status KeychainSecretStore::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setTextData(value);
    return runJob(job, m_timeoutMs, &m_error);
}

SecretStore::Status KeychainSecretStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    job->setInsecureFallback(false);
    const Status s = runJob(job, m_timeoutMs, &m_error);
    return s == Status::NotFound ? Status::Ok : s;
}

} // namespace notella
