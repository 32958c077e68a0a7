/*
 * Lets the user replace the data file's key and the backup password, each through two masked
 * fields, a strength hint and a button. A click runs the group's apply method, which has
 * acceptedEntry check the fields and report a refusal. A backup password only goes to the
 * configuration. A data file password goes to the secret store first, then into the file while the
 * connections are closed, and is taken back from the store if that fails. Both methods work on
 * m_env, so setEnvironment must run first; until then they return false without a message.
 */
#include "passwordswindow.h"

#include "accessadmin.h"
#include "config.h"
#include "dialogs.h"
#include "filelock.h"
#include "secretstore.h"
#include "tivraconnect.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace notella
{

namespace
{
const QString Caption = QStringLiteral("Kennwörter");
}

PasswordsWindow::PasswordsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordsWindow"));
    setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral(
            "Eigene Kennwörter schützen die Datenbank und die Sicherungen dieses Büros. Sie werden im "
            "Schlüsselbund des Arbeitsplatzes gespeichert, nicht in der Einstellungsdatei.\nBewahren Sie "
            "sie zusätzlich an einem sicheren Ort auf: Ohne sie lassen sich die Daten nicht mehr öffnen."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_data =
        makeGroup(QStringLiteral("Datenbank"), QStringLiteral("data"),
                  QStringLiteral("Datenbank neu verschlüsseln"), &PasswordsWindow::applyDataFilePassword);
    m_backup = makeGroup(QStringLiteral("Sicherungen"), QStringLiteral("backup"),
                         QStringLiteral("Kennwort für Sicherungen übernehmen"),
                         &PasswordsWindow::applyBackupPassword);
    layout->addWidget(m_data.box);
    layout->addWidget(m_backup.box);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// Builds one password group and wires it up. The prefix names the widgets: "data" yields
// dataGroup, dataFirst, dataSecond, dataStrength and dataApply. The returned Group holds plain
// pointers; the widgets belong to their Qt parents, so nothing here has to be deleted.
PasswordsWindow::Group PasswordsWindow::makeGroup(const QString &title, const QString &objectPrefix,
                                                  const QString &buttonText, bool (PasswordsWindow::*apply)())
{
    Group g;
    g.box = new QGroupBox(title, this);
    g.box->setObjectName(objectPrefix + QStringLiteral("Group"));
    auto *l = new QVBoxLayout(g.box);
    g.first = new QLineEdit(g.box);
    g.first->setObjectName(objectPrefix + QStringLiteral("First"));
    g.second = new QLineEdit(g.box);
    g.second->setObjectName(objectPrefix + QStringLiteral("Second"));
    for (QLineEdit *e : {g.first, g.second}) {
        e->setEchoMode(QLineEdit::Password);
        // Neither copied out nor shown: the fields hold a secret.
        e->setContextMenuPolicy(Qt::NoContextMenu);
    }
    l->addWidget(new QLabel(QStringLiteral("Neues Kennwort:"), g.box));
    l->addWidget(g.first);
    l->addWidget(new QLabel(QStringLiteral("Neues Kennwort wiederholen:"), g.box));
    l->addWidget(g.second);
    g.hint = new QLabel(g.box);
    g.hint->setObjectName(objectPrefix + QStringLiteral("Strength"));
    l->addWidget(g.hint);
    // The label pointer is captured by value because g is a local that is gone when the signal
    // arrives. Emptying a filled field fires the signal too, so clear() also wipes the hint.
    connect(g.first, &QLineEdit::textChanged, g.hint, [hint = g.hint](const QString &text) {
        hint->setText(text.isEmpty() ? QString() : QStringLiteral("Stärke: ") + strength(text));
    });
    auto *button = new QPushButton(buttonText, g.box);
    button->setObjectName(objectPrefix + QStringLiteral("Apply"));
    connect(button, &QPushButton::clicked, this, [this, apply] { (this->*apply)(); });
    l->addWidget(button);
    return g;
}

void PasswordsWindow::setEnvironment(PasswordsEnvironment env)
{
    m_env = std::move(env);
    // Without a data file there is nothing to re-key, so the whole group is disabled; the backup
    // group stays usable.
    m_data.box->setEnabled(!m_env.dataFile.isEmpty());
}

// This is only a hint: acceptedEntry tests the length but not the rating, so "abcdefgh" is rated
// schwach and still accepted.
QString PasswordsWindow::strength(const QString &password)
{
    bool lower = false, upper = false, digit = false, other = false;
    for (const QChar c : password) {
        if (c.isLower())
            lower = true;
        else if (c.isUpper())
            upper = true;
        else if (c.isDigit())
            digit = true;
        else
            other = true;
    }
    const int classes = int(lower) + int(upper) + int(digit) + int(other);
    const qsizetype n = password.size();
    // From twenty characters on, length alone is enough. "Brieftasche7" (12 characters, 3 classes)
    // is stark, while "brieftasche7" has only two classes and falls through to mittel.
    if ((n >= 12 && classes >= 3) || n >= 20)
        return QStringLiteral("stark");
    if (n >= MinimumLength && classes >= 2)
        return QStringLiteral("mittel");
    return QStringLiteral("schwach");
}

void PasswordsWindow::clear(const Group &g)
{
    g.first->clear();
    g.second->clear();
}

// The first check that fails gives the message: "abc" against "abd" is reported as a mismatch, not
// as too short. A refusal empties both fields; an accepted entry stays in them until the caller
// clears them. An empty return can only mean a refusal, since an empty entry is never accepted.
QString PasswordsWindow::acceptedEntry(const Group &g, const QString &shipped)
{
    const QString entry = g.first->text();
    QString problem;
    if (entry.isEmpty())
        problem = QStringLiteral("Bitte geben Sie das neue Kennwort in beide Felder ein.");
    else if (entry != g.second->text())
        problem =
            QStringLiteral("Die beiden Eingaben stimmen nicht überein. Bitte geben Sie das neue Kennwort "
                           "zweimal gleich ein.");
    else if (entry.size() < MinimumLength)
        problem = QStringLiteral("Das Kennwort ist zu kurz: Es muss mindestens %1 Zeichen lang sein.")
                      .arg(MinimumLength);
    else if (entry == shipped)
        problem =
            QStringLiteral("Das mitgelieferte Kennwort kann nicht als eigenes Kennwort gewählt werden.");
    if (!problem.isEmpty()) {
        dialogs().error(Caption, problem + QStringLiteral("\n\nEs wurde nichts geändert."));
        clear(g);
        return {};
    }
    return entry;
}

bool PasswordsWindow::applyDataFilePassword()
{
    if (!m_env.config || m_env.dataFile.isEmpty())
        return false;
    const QString entry = acceptedEntry(m_data, Config::shippedDatabasePassword());
    if (entry.isEmpty())
        return false;
    Config &config = *m_env.config;
    // Read before setDatabasePassword below: the file still has this key, and re-keying needs both
    // the old and the new one.
    const QString old = config.databasePassword();
    // The store must take the new key before the file gets it: a file whose key
    // this workstation does not know would only open by asking.
    const QString key = config.secretKey(QStringLiteral("DatenbankKennwort"));
    // Kept so that a failed re-key can put back what the store held; hadStored decides between
    // writing it back and removing the new entry.
    QString stored;
    const bool hadStored = secretStore().read(key, &stored) == SecretStore::Status::Ok;
    if (!config.setDatabasePassword(entry)) {
        dialogs().error(Caption,
                        QStringLiteral("Das Kennwort kann nicht im Schlüsselbund dieses Arbeitsplatzes "
                                       "gespeichert werden (%1).\n\nEs wurde nichts geändert.")
                            .arg(secretStore().error()));
        clear(m_data);
        return false;
    }
    // From here on every path must reach reopenConnections, which is why a failed re-key does not
    // return at once.
    if (m_env.closeConnections)
        m_env.closeConnections();
    FileLock::releaseOwnLocks(FileLock::lockFileFor(m_env.dataFile));
    TTivraConnect connection;
    connection.SetShowMSG(false);
    const bool ok = SetAccessDB_Password(connection, m_env.dataFile, entry, old);
    // The file was not re-keyed, so the new entry must leave the store again; otherwise the store
    // would hold a key that does not fit the file.
    if (!ok) {
        if (hadStored)
            secretStore().write(key, stored);
        else
            secretStore().remove(key);
    }
    // Runs after success and failure alike, and only once the store is settled, so that the
    // connections come back with the matching key.
    if (m_env.reopenConnections)
        m_env.reopenConnections();
    // Cleared before a message opens, so the password does not stay in the fields while the user
    // reads it.
    clear(m_data);
    if (!ok) {
        dialogs().error(
            Caption, QStringLiteral("Die Datenbank konnte nicht neu verschlüsselt werden:\n%1\n\n"
                                    "Sie ist unverändert und bleibt mit dem bisherigen Kennwort geschützt.")
                         .arg(connection.LastError.msg));
        return false;
    }
    dialogs().information(
        Caption, QStringLiteral("Die Datenbank ist jetzt mit dem neuen Kennwort geschützt.\n\nAn den "
                                "anderen Arbeitsplätzen wird beim nächsten Start einmal danach gefragt."));
    return true;
}

// Only stores the password: no connection is closed and no existing backup is rewritten here, so a
// failure leaves no file to restore.
bool PasswordsWindow::applyBackupPassword()
{
    if (!m_env.config)
        return false;
    const QString entry = acceptedEntry(m_backup, Config::shippedBackupPassword());
    if (entry.isEmpty())
        return false;
    const bool ok = m_env.config->setBackupPassword(entry);
    clear(m_backup);
    if (!ok) {
        dialogs().error(Caption,
                        QStringLiteral("Das Kennwort kann nicht im Schlüsselbund dieses Arbeitsplatzes "
                                       "gespeichert werden (%1).\n\nEs wurde nichts geändert.")
                            .arg(secretStore().error()));
        return false;
    }
    dialogs().information(Caption,
                          QStringLiteral("Neue Sicherungen werden mit dem neuen Kennwort (AES-256) "
                                         "verschlüsselt. Sicherungen mit dem mitgelieferten Kennwort lassen "
                                         "sich weiterhin einspielen."));
    return true;
}

} // namespace notella
