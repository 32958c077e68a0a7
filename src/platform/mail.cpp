/*
 * Looks for the xdg tools on the search path and asks xdg-mime whether a handler for mailto is
 * registered. Only then does it launch xdg-email with the subject and the attachment. mailClient()
 * hands out one shared desktop client unless setMailClient() has put another in its place.
 */
#include "mail.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace notella
{

namespace
{
MailClient *g_instance = nullptr;

QString noMailProgram()
{
    return QStringLiteral(
        "Auf diesem Rechner ist kein E-Mail-Programm eingerichtet. Bitte richten Sie in den "
        "Einstellungen Ihres Desktops ein Standardprogramm für E-Mail ein.");
}
} // namespace

bool XdgMailClient::compose(const QString &subject, const QString &attachment, QString *error)
{
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgEmail.isEmpty() || xdgMime.isEmpty()) {
        if (error)
            *error = noMailProgram();
        return false;
    }
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/mailto")});
    // An empty answer means that no handler is registered. waitForFinished() also returns false
    // when the process fails to start or takes over ten seconds, so these cases end in the same
    // message.
    if (!query.waitForFinished(10000) || query.readAllStandardOutput().trimmed().isEmpty()) {
        if (error)
            *error = noMailProgram();
        return false;
    }
    // Arguments go to the program as they are; nothing passes through a shell.
    const QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                           QStringLiteral("--attach"), QFileInfo(attachment).absoluteFilePath()};
    // True means only that xdg-email was launched; its exit code is not seen here.
    if (!QProcess::startDetached(xdgEmail, args)) {
        if (error)
            *error = QStringLiteral("Das E-Mail-Programm konnte nicht gestartet werden.");
        return false;
    }
    return true;
}

MailClient &mailClient()
{
    static XdgMailClient desktop;
    return g_instance ? *g_instance : desktop;
}

void setMailClient(MailClient *instance)
{
    g_instance = instance;
}

} // namespace notella
