// What a screen reader reads: every window of the program is walked; each
// control a user can operate has a name without the mnemonic marker, and each
// status-bar panel is read as the text it shows, also after it changed.

#include "addresseditdialog.h"
#include "archivewindow.h"
#include "backupwindow.h"
#include "clock.h"
#include "envelopewindow.h"
#include "extendededitor.h"
#include "fakedialogs.h"
#include "importwindow.h"
#include "mainwindow.h"
#include "previewwindow.h"
#include "program.h"
#include "qtdialogs.h"
#include "recipientbook.h"
#include "senderbook.h"
#include "session.h"
#include "updateinfodialog.h"
#include "updatewindow.h"
#include "waitnote.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

using namespace notella;

namespace
{

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool isControl(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
           qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w) ||
           qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QAbstractSpinBox *>(w);
}

// Parts of compound widgets (a combo box's edit and popup, a spin box's edit,
// a tab bar's arrows, a list's header) are read through their owner.
bool isPartOfCompound(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) ||
            qobject_cast<QTabBar *>(p) || qobject_cast<QAbstractItemView *>(p))
            return true;
    return false;
}

// "Window: control" for every operable control without a proper name.
QStringList unnamedControls(QWidget *window)
{
    QStringList bad;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!isControl(w) || isPartOfCompound(w) || w->window() != window)
            continue;
        const QString name = accessibleName(w);
        if (name.trimmed().isEmpty() || name.contains(u'&'))
            bad << QStringLiteral("%1: %2 %3 \"%4\"")
                       .arg(window->objectName(), QString::fromLatin1(w->metaObject()->className()),
                            w->objectName(), name);
    }
    return bad;
}

// Panels whose accessible name is not the text they show.
QStringList mutePanels(QWidget *window)
{
    QStringList bad;
    for (QStatusBar *bar : window->findChildren<QStatusBar *>())
        for (QLabel *panel : bar->findChildren<QLabel *>())
            if (accessibleName(panel) != panel->text())
                bad << QStringLiteral("%1: %2 reads \"%3\", shows \"%4\"")
                           .arg(window->objectName(), panel->objectName(), accessibleName(panel),
                                panel->text());
    return bad;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void everyWindowIsReadable()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        FakeDialogs fake;
        Session session(m_dir.path() + u'/', {});
        MainWindow main(session);
        ProgramWindows windows(&main);
        main.setProgramWindows(&windows);
        main.show();

        const QList<QWidget *> all = {&main,
                                      windows.archive.get(),
                                      windows.senderBook.get(),
                                      windows.recipientBook.get(),
                                      windows.envelopes.get(),
                                      windows.preview.get(),
                                      windows.update.get(),
                                      windows.update->infoWindow(),
                                      windows.message.get(),
                                      windows.editor.get(),
                                      windows.recipientEdit.get(),
                                      windows.senderEdit.get(),
                                      windows.contactImport.get(),
                                      windows.backup.get()};
        QStringList bad;
        int controls = 0;
        for (QWidget *window : all) {
            QVERIFY(window);
            window->show();
            QCoreApplication::processEvents();
            bad += unnamedControls(window);
            bad += mutePanels(window);
            for (QWidget *w : window->findChildren<QWidget *>())
                controls += isControl(w) ? 1 : 0;
            window->hide();
        }
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
        QVERIFY(controls > 100); // the walk reached the windows' contents

        // When the clock moves on, the time panel is read with its new text.
        // (The announcement of the change needs a live accessibility bridge,
        // which the offscreen platform does not have.)
        main.show();
        auto *time = main.findChild<QLabel *>(u"sbZeit"_qs);
        QVERIFY(time);
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 31, 7)));
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), u"09:31:07"_qs, 20000);
        QCOMPARE(accessibleName(time), u"09:31:07"_qs);
        main.setProgramWindows(nullptr);
        Clock::setFixed({});
    }

    void messageBoxButtonsWithoutMnemonic()
    {
        // The program's German button texts carry mnemonics ("&Ja").
        QTranslator german;
        QVERIFY(german.load(QLocale(QLocale::German), u"qtbase"_qs, u"_"_qs,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&german);
        QtDialogs qtDialogs;
        setDialogs(&qtDialogs);
        QStringList names;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton *b : box->buttons())
                names << accessibleName(b);
            box->button(QMessageBox::No)->click();
        });
        const MsgButton answer = dialogs().question(u"Notella"_qs, u"Wirklich?"_qs,
                                                    MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
        setDialogs(nullptr);
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(answer, MsgButton::No);
        names.sort();
        QCOMPARE(names, (QStringList{u"Abbrechen"_qs, u"Ja"_qs, u"Nein"_qs}));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
