#include "program.h"

#include "application.h"
#include "commandline.h"
#include "programfolder.h"
#include "keychainsecretstore.h"
#include "qtdialogs.h"
#include "qtprinters.h"
#include "session.h"
#include "splashwindow.h"
#include "startupstatus.h"
#include "tbackupform.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"
#include "tform4.h"
#include "tform44.h"
#include "tform5.h"
#include "tform6.h"
#include "tform7.h"
#include "tform_edit_abs.h"
#include "tform_edit_emp.h"
#include "tform_mainwindow_update.h"
#include "tform_message.h"
#include "tivraloaddialog.h"

#include <QDir>

namespace notella {

ProgramWindows::ProgramWindows(TForm1 *)
    : form5(std::make_unique<TForm5>()), form2(std::make_unique<TForm2>()), form3(std::make_unique<TForm3>()),
      form44(std::make_unique<TForm44>()), form4(std::make_unique<TForm4>()),
      update(std::make_unique<Tform_MainWindow_update>()), message(std::make_unique<Tform_Message>()),
      form7(std::make_unique<TForm7>()), editEmp(std::make_unique<Tform_edit_emp>()),
      editAbs(std::make_unique<Tform_edit_abs>()), form6(std::make_unique<TForm6>()),
      backup(std::make_unique<Tbackupform>())
{
}

ProgramWindows::~ProgramWindows() = default;

namespace {
QString executableFolder()
{
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}
} // namespace

int runProgram(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Passwords of the office's own live in the desktop's keyring.
    static KeychainSecretStore keychain;
    setSecretStore(&keychain);
    if (isCommandLineCall(arguments)) {
        // No window is shown, so no display is needed either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Application app(argc, argv);
        return runCommandLine(executableFolder(), app.arguments().mid(1));
    }

    Application app(argc, argv);
    QtDialogs dialogs;
    setDialogs(&dialogs);
    QtPrinters printers;
    setPlatformPrinters(&printers);
    // Binary transfers show their progress in this window.
    TTivraLoadDialog::Install();

    SplashWindow splash;
    setStartupStatusHandler([&splash](const QString &text) { splash.setStatus(text); });
    splash.showWithTimeout();

    const QString folder = programFolder(executableFolder());
    if (folder.isEmpty()) {
        setStartupStatusHandler({});
        setPlatformPrinters(nullptr);
        setDialogs(nullptr);
        return 1;
    }
    Session session(folder, app.arguments().mid(1));

    int rc = 0;
    {
        TForm1 main(session, &splash);
        if (main.startUp()) {
            ProgramWindows windows(&main);
            main.setProgramWindows(&windows);
            main.show();
            main.offerOwnPasswords();
            rc = app.exec();
            main.runCloseSequence();
            main.setProgramWindows(nullptr);
        }
    }
    setStartupStatusHandler({});
    setPlatformPrinters(nullptr);
    setDialogs(nullptr);
    return rc;
}

} // namespace notella
