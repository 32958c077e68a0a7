#pragma once
// The desktop's secret store behind a small seam: passwords of the office's own
// are kept there, never in config.ini. Every call is synchronous and ends within
// a timeout, so start-up cannot hang on a store that does not answer.
// Until the program installs the desktop's store, a store in memory serves,
// so that library code and tests never reach the desktop's keyring by accident.

#include <QHash>
#include <QString>

namespace notella
{

class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound, // the store answered: no such secret
        Failed,   // the store could not be reached or refused; see error()
    };

    virtual ~SecretStore() = default;

    virtual Status read(const QString &key, QString *value) = 0;
    virtual Status write(const QString &key, const QString &value) = 0;
    // NotFound counts as done: afterwards the secret is gone either way.
    virtual Status remove(const QString &key) = 0;
    // The store's own words about the last failure, for the log; never a secret.
    virtual QString error() const = 0;
};

// Secrets for this process only: the fake of tests and the store until the
// program installs the desktop's. Can be told to fail, as an unreachable store does.
class MemorySecretStore : public SecretStore
{
public:
    Status read(const QString &key, QString *value) override;
    Status write(const QString &key, const QString &value) override;
    Status remove(const QString &key) override;
    QString error() const override
    {
        return m_failing ? QStringLiteral("Schlüsselbund nicht erreichbar") : QString();
    }

    void setFailing(bool failing) { m_failing = failing; }
    const QHash<QString, QString> &secrets() const { return m_secrets; }

private:
    QHash<QString, QString> m_secrets;
    bool m_failing = false;
};

SecretStore &secretStore();
// Installs the process-wide store; nullptr restores the one in memory. The caller keeps ownership.
void setSecretStore(SecretStore *store);

} // namespace notella
