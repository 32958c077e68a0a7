#pragma once
// A scripted Dialogs for tests: records every box and dialog and answers from
// a queue. With an empty queue a message box answers its default button (or
// its first), an input box is cancelled and file dialogs return nothing.

#include "dialogs.h"

#include <deque>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace notella
{

class FakeDialogs : public Dialogs
{
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Directory, Print, PrinterSetup };

    struct Record {
        Kind kind = Kind::Message;
        MessageRequest message; // for Message
        QString caption;        // input box caption, dialog title
        QString text;           // input box prompt
        QString defaultText;    // input box default, proposed file name
        bool masked = false;
        FileDialogRequest file;   // for file dialogs
        PrintDialogRequest print; // for Print
    };

    FakeDialogs();
    ~FakeDialogs() override;

    // Answers, taken in order by the next dialog of any kind:
    // a MsgButton for a message box, a QString for input and file dialogs
    // (for an input box an invalid QVariant means Cancel), a bool for print dialogs.
    void enqueue(const QVariant &answer) { m_answers.push_back(answer); }
    void enqueueButton(MsgButton b) { enqueue(QVariant::fromValue(int(b))); }
    void enqueueCancel() { enqueue(QVariant()); }

    const QList<Record> &records() const { return m_records; }
    QList<Record> messages() const; // the message boxes only
    QStringList messageTexts() const;
    void clear();
    qsizetype pendingAnswers() const { return qsizetype(m_answers.size()); }

    MsgButton message(const MessageRequest &request) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &defaultText,
                                    bool masked) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString existingDirectory(const QString &title, const QString &startDirectory) override;
    bool printDialog(QPrinter *printer, const PrintDialogRequest &request) override;
    bool printerSetupDialog(QPrinter *printer) override;

private:
    std::optional<QVariant> takeAnswer();
    QString fileAnswer(Kind kind, const FileDialogRequest &request);

    QList<Record> m_records;
    std::deque<QVariant> m_answers;
    Dialogs *m_previous = nullptr;
};

} // namespace notella
