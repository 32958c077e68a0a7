#pragma once
// Handing a letter to the desktop's mail program: a new message with a
// subject and a file attached, which the user completes and sends there.

#include <QString>

namespace notella
{

class MailClient
{
public:
    virtual ~MailClient() = default;
    // Opens a new message; false with a German message in *error when no
    // mail program is set up or it cannot be started.
    virtual bool compose(const QString &subject, const QString &attachment, QString *error) = 0;
};

// The freedesktop way: the program registered for mailto: links, reached
// through xdg-email.
class XdgMailClient : public MailClient
{
public:
    bool compose(const QString &subject, const QString &attachment, QString *error) override;
};

MailClient &mailClient();
// Installs an instance (not owned); nullptr restores the desktop's own.
void setMailClient(MailClient *instance);

} // namespace notella
