#include "application.h"
#include "qtdialogs.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    notella::Application app(argc, argv);
    notella::QtDialogs dialogs;
    notella::setDialogs(&dialogs);

    QMainWindow window;
    window.setObjectName(QStringLiteral("TForm1"));
    window.setWindowTitle(QStringLiteral("Notella 6"));
    window.resize(1000, 700);
    window.show();
    const int rc = app.exec();
    notella::setDialogs(nullptr);
    return rc;
}
