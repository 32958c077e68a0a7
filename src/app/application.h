#pragma once
// The program's application object: German translations for Qt's own texts,
// and an event loop that swallows the silent abort of a user action.

#include <QApplication>

namespace notella
{

class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace notella
