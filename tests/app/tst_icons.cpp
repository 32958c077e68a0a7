// The icons of the ribbon, the address books' and the archive's button bars
// and the extended editor's tool bars: every button has one, one size per
// bar, and the editor shows all its commands at 1280 pixels.

#include "archivewindow.h"
#include "extendededitor.h"
#include "mainwindowribbon.h"
#include "qticons.h"
#include "recipientbook.h"
#include "senderbook.h"

#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace notella;

namespace
{

// Every tool button below `parent` shows a real icon at `size`, its caption under it.
void checkBar(const QWidget *parent, const QString &where)
{
    const QList<QToolButton *> buttons = parent->findChildren<QToolButton *>();
    QVERIFY2(!buttons.isEmpty(), qPrintable(where));
    for (const QToolButton *b : buttons) {
        const QString what = where + u' ' + b->objectName() + u' ' + b->text();
        QVERIFY2(!b->icon().isNull(), qPrintable(what));
        QCOMPARE(b->iconSize(), kRibbonIconSize);
        // A smaller picture would leave its caption higher than its neighbours'.
        QVERIFY2(b->icon().actualSize(b->iconSize()) == b->iconSize(), qPrintable(what));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void bundledIcons()
    {
        // The fallbacks are compiled in, at both sizes.
        const QIcon printer = bundledIcon(QStringLiteral("printer"));
        QVERIFY(!printer.isNull());
        QCOMPARE(printer.availableSizes(), (QList<QSize>{kToolIconSize, kRibbonIconSize}));
        QVERIFY(bundledIcon(QStringLiteral("no-such-icon")).isNull());
    }

    void ribbonAndButtonBars()
    {
        QWidget main;
        const MainRibbon ribbon = buildMainRibbon(&main);
        for (int i = 0; i < ribbon.tabs->count(); ++i)
            checkBar(ribbon.tabs->widget(i), ribbon.tabs->tabText(i));
        // The printer set-up shows a printer, not the computer the style would offer.
        QCOMPARE(ribbon.druckerEinstellen->icon().pixmap(kRibbonIconSize).toImage(),
                 themeIcon(QStringLiteral("printer")).pixmap(kRibbonIconSize).toImage());
        QCOMPARE(ribbon.umschlaege->icon().pixmap(kRibbonIconSize).toImage(),
                 themeIcon(QStringLiteral("mail-message")).pixmap(kRibbonIconSize).toImage());

        SenderBook senders;
        checkBar(senders.findChild<QTabWidget *>()->widget(0), QStringLiteral("Absender"));
        RecipientBook recipients;
        checkBar(recipients.findChild<QTabWidget *>()->widget(0), QStringLiteral("Empfänger"));
        ArchiveWindow archive;
        checkBar(archive.findChild<QWidget *>(QStringLiteral("pageStandard")), QStringLiteral("Archiv"));
    }

    void editorToolBarsFitAt1280()
    {
        ExtendedEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The editor opens maximised; here it takes the width of a common small screen.
        editor.setWindowState(Qt::WindowNoState);
        editor.resize(1280, 800);
        QTRY_COMPARE(editor.width(), 1280);

        const QList<QToolBar *> bars = editor.findChildren<QToolBar *>();
        QCOMPARE(bars.size(), 3);
        int commands = 0;
        for (QToolBar *bar : bars) {
            QCOMPARE(bar->iconSize(), kToolIconSize);
            if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
                QVERIFY2(!more->isVisible(), qPrintable(bar->objectName()));
            for (QAction *a : bar->actions()) {
                QWidget *w = bar->widgetForAction(a);
                QVERIFY2(w && w->isVisible(), qPrintable(bar->objectName() + u' ' + a->objectName()));
                QVERIFY2(bar->rect().contains(w->geometry()), qPrintable(a->objectName()));
                if (a->objectName().startsWith(QLatin1String("act"))) {
                    ++commands;
                    // An icon, or a whole word in its place; no abbreviations.
                    QVERIFY2(!a->icon().isNull() || a->text().size() >= 5, qPrintable(a->objectName()));
                    QVERIFY(!a->toolTip().isEmpty());
                }
            }
        }
        QCOMPARE(commands, 51);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
