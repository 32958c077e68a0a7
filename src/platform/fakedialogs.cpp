/*
 * Stands in for real dialogs by noting each request and replying from one queue. The constructor
 * installs the object, so code that calls dialogs() reaches it from then on. Each dialog method
 * appends its record first and then takes at most one answer from the front, whatever its kind, so
 * answers must be queued in the order the dialogs appear.
 */
#include "fakedialogs.h"

#include <QMetaType>

namespace notella
{

FakeDialogs::FakeDialogs()
{
    m_previous = &dialogs();
    setDialogs(this);
}

FakeDialogs::~FakeDialogs()
{
    if (&dialogs() == this)
        setDialogs(nullptr);
}

// Two kinds of nothing stay apart here: nullopt means the queue was empty, while an invalid
// QVariant is a queued cancel and uses up its place.
std::optional<QVariant> FakeDialogs::takeAnswer()
{
    if (m_answers.empty())
        return std::nullopt;
    QVariant v = m_answers.front();
    m_answers.pop_front();
    return v;
}

QList<FakeDialogs::Record> FakeDialogs::messages() const
{
    QList<Record> result;
    for (const Record &r : m_records)
        if (r.kind == Kind::Message)
            result.append(r);
    return result;
}

QStringList FakeDialogs::messageTexts() const
{
    QStringList result;
    for (const Record &r : m_records)
        if (r.kind == Kind::Message)
            result.append(r.message.text);
    return result;
}

void FakeDialogs::clear()
{
    m_records.clear();
    // Unused answers go too, so none reaches a later dialog.
    m_answers.clear();
}

MsgButton FakeDialogs::message(const MessageRequest &request)
{
    Record rec;
    rec.kind = Kind::Message;
    rec.message = request;
    m_records.append(rec);
    // A queued cancel is used up but counts as no answer here, so the default button applies. A
    // valid answer is not checked against the offered buttons: 8 gives No even in a box with Ok
    // alone.
    if (auto answer = takeAnswer(); answer && answer->isValid())
        return MsgButton(answer->toInt());
    if (request.defaultButton != MsgButton::NoButton)
        return request.defaultButton;
    for (MsgButton b : {MsgButton::Ok, MsgButton::Yes, MsgButton::No, MsgButton::Cancel, MsgButton::Close})
        if (request.buttons.testFlag(b))
            return b;
    return MsgButton::Ok;
}

std::optional<QString> FakeDialogs::inputBox(const QString &caption, const QString &prompt,
                                             const QString &defaultText, bool masked)
{
    Record rec;
    rec.kind = Kind::Input;
    rec.caption = caption;
    rec.text = prompt;
    rec.defaultText = defaultText;
    rec.masked = masked;
    m_records.append(rec);
    auto answer = takeAnswer();
    if (!answer || !answer->isValid())
        return std::nullopt;
    return answer->toString();
}

QString FakeDialogs::fileAnswer(Kind kind, const FileDialogRequest &request)
{
    Record rec;
    rec.kind = kind;
    rec.caption = request.title;
    rec.defaultText = request.fileName;
    rec.file = request;
    m_records.append(rec);
    auto answer = takeAnswer();
    // A queued cancel turns into an empty string, the same result as an empty queue.
    return answer ? answer->toString() : QString();
}

QString FakeDialogs::openFileName(const FileDialogRequest &request)
{
    return fileAnswer(Kind::OpenFile, request);
}

QString FakeDialogs::saveFileName(const FileDialogRequest &request)
{
    return fileAnswer(Kind::SaveFile, request);
}

QString FakeDialogs::existingDirectory(const QString &title, const QString &startDirectory)
{
    FileDialogRequest r;
    r.title = title;
    r.directory = startDirectory;
    return fileAnswer(Kind::Directory, r);
}

bool FakeDialogs::printDialog(QPrinter *, const PrintDialogRequest &request)
{
    Record rec;
    rec.kind = Kind::Print;
    rec.print = request;
    m_records.append(rec);
    auto answer = takeAnswer();
    return answer && answer->toBool();
}

bool FakeDialogs::printerSetupDialog(QPrinter *)
{
    Record rec;
    rec.kind = Kind::PrinterSetup;
    m_records.append(rec);
    auto answer = takeAnswer();
    return answer && answer->toBool();
}

} // namespace notella
