#include "application.h"

#include "letterfonts.h"
#include "silentabort.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace notella
{

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Notella"));
    setApplicationDisplayName(QStringLiteral("Notella"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *qtTranslator = new QTranslator(this);
    // Standard buttons and the system dialogs speak German too.
    if (qtTranslator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTranslator);
    registerLetterFonts();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
        // The action was abandoned on purpose; nothing to report.
        return false;
    }
}

} // namespace notella
