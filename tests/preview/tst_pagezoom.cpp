// The page views' zoom in the letter preview, the envelope window and the
// archive's preview, and the preview windows' size once shown.

#include "previewfixture.h"

#include "archivepreview.h"
#include "envelopewindow.h"
#include "pagezoom.h"

#include <cmath>
#include <memory>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

using namespace notella;
using previewtest::Preview;

namespace
{

// One of the three windows with a zoomed page, shown and active.
struct Zoomed {
    std::unique_ptr<Preview> preview;
    std::unique_ptr<EnvelopeWindow> envelope;
    std::unique_ptr<QWidget> archive;
    QPrinter printer{QPrinter::HighResolution};
    QWidget *window = nullptr;
    PageZoom *zoom = nullptr;

    explicit Zoomed(const QString &kind)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (kind == QLatin1String("letter")) {
            preview = std::make_unique<Preview>();
            window = &preview->form;
            zoom = preview->form.zoom();
        } else if (kind == QLatin1String("envelope")) {
            envelope = std::make_unique<EnvelopeWindow>();
            envelope->setEnvironment({[] { return previewtest::letter(); }, &printer});
            window = envelope.get();
            zoom = envelope->zoom();
        } else {
            // Put together as the archive window does.
            archive = std::make_unique<QWidget>();
            archive->resize(900, 700);
            auto *view = new archive::ArchivePreviewView(archive.get());
            archive::buildPreviewDocument(
                *view->document(), {{archive::PreviewLine::Text, QStringLiteral("Musterstadt"), false}});
            view->formatPages();
            zoom = new PageZoom(view, archive.get());
            zoom->setPaperMm(archive::ArchivePreviewView::paperMm());
            auto *layout = new QVBoxLayout(archive.get());
            layout->addWidget(zoom->zoomBar(archive.get()));
            layout->addWidget(zoom, 1);
            window = archive.get();
        }
        window->show();
        window->activateWindow();
    }

    QToolButton *button(const char *name) const
    {
        return window->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    int pageWidth() const { return zoom->pageRect().width(); }
    // Pixels the paper's width takes at `percent` on this screen.
    int paperWidth(int percent) const
    {
        return int(std::lround(zoom->paperMm().width() * percent / 100.0 * zoom->logicalDpiX() / 25.4));
    }
};

void press(QWidget *w, Qt::Key key)
{
    QTest::keyClick(w, key, Qt::ControlModifier);
}

} // namespace

class TestPageZoom : public QObject
{
    Q_OBJECT

private slots:
    void zoom_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("letter") << QStringLiteral("letter");
        QTest::newRow("envelope") << QStringLiteral("envelope");
        QTest::newRow("archive") << QStringLiteral("archive");
    }

    void zoom()
    {
        QFETCH(QString, kind);
        FakeDialogs fake;
        Zoomed z(kind);
        QVERIFY(QTest::qWaitForWindowActive(z.window));
        QWidget *viewport = z.zoom->viewport();

        // "Ganze Seite": the whole page inside the viewport, touching it on one side.
        QCOMPARE(z.zoom->fit(), PageZoom::Fit::WholePage);
        const QSize whole = z.zoom->widget()->size();
        QVERIFY(whole.width() <= viewport->width() && whole.height() <= viewport->height());
        QVERIFY(whole.width() == viewport->width() || whole.height() == viewport->height());

        // "100 %": the paper's printed width at the screen's logical dpi (210 mm for A4).
        z.button("btn100Prozent")->click();
        QCOMPARE(z.pageWidth(), z.paperWidth(100));
        auto *box = z.window->findChild<QComboBox *>(QStringLiteral("zoomBox"));
        QCOMPARE(box->currentText(), QStringLiteral("100 %"));

        // Ctrl + plus / minus step through the zoom steps wherever the focus is.
        press(z.window->focusWidget() ? z.window->focusWidget() : z.window, Qt::Key_Plus);
        QCOMPARE(z.zoom->percent(), 125);
        QCOMPARE(z.pageWidth(), z.paperWidth(125));
        press(z.zoom, Qt::Key_Minus);
        press(z.zoom, Qt::Key_Minus);
        QCOMPARE(z.pageWidth(), z.paperWidth(75));
        QCOMPARE(box->currentText(), QStringLiteral("75 %"));

        // Ctrl + wheel over the page, and the ends of the range hold.
        const QPoint centre = z.zoom->widget()->rect().center();
        QWheelEvent up(centre, z.zoom->widget()->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(z.zoom->widget(), &up);
        QCOMPARE(z.zoom->percent(), 100);
        for (int i = 0; i < 12; ++i)
            z.zoom->zoomIn();
        QCOMPARE(z.zoom->percent(), PageZoom::steps().back());
        for (int i = 0; i < 12; ++i)
            z.zoom->zoomOut();
        QCOMPARE(z.pageWidth(), z.paperWidth(PageZoom::steps().front()));

        // "Seitenbreite": the page widget fills the viewport's width, without a horizontal scroll bar.
        z.button("btnSeitenbreite")->click();
        // The scroll bars settle in the next layout pass.
        QTRY_COMPARE(z.zoom->widget()->width(), viewport->width());
        QVERIFY(!z.zoom->horizontalScrollBar()->isVisible());
        // ... and keeps doing so when the window changes its size.
        z.window->setWindowState(Qt::WindowNoState);
        z.window->resize(z.window->width() - 120, z.window->height());
        QTRY_COMPARE(z.zoom->widget()->width(), viewport->width());

        // Back to the whole page from the combo box.
        box->setCurrentIndex(box->findText(QStringLiteral("Ganze Seite")));
        emit box->activated(box->currentIndex());
        QCOMPARE(z.zoom->fit(), PageZoom::Fit::WholePage);
        QVERIFY(z.zoom->widget()->height() <= viewport->height());
    }

    // What is painted matches the rectangle the zoom gives the page.
    void paintedPageFollowsZoom_data() { zoom_data(); }
    void paintedPageFollowsZoom()
    {
        QFETCH(QString, kind);
        FakeDialogs fake;
        Zoomed z(kind);
        QVERIFY(QTest::qWaitForWindowExposed(z.window));
        z.zoom->setPercent(50);
        const QImage shot = z.zoom->widget()->grab().toImage();
        const QRect page = z.zoom->pageRect();
        const int y = page.top() + 3;
        int left = -1;
        int right = -1;
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == Qt::white) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        QVERIFY2(left >= 0, "no paper painted");
        // The renderer fits the paper's aspect; allow a pixel of rounding.
        QVERIFY2(std::abs(left - page.left()) <= 1 && std::abs(right - page.right()) <= 1,
                 qPrintable(QStringLiteral("painted %1..%2, zoom %3..%4")
                                .arg(left)
                                .arg(right)
                                .arg(page.left())
                                .arg(page.right())));
    }

    void previewWindowsCoverTheScreen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("letter") << QStringLiteral("letter");
        QTest::newRow("envelope") << QStringLiteral("envelope");
    }

    void previewWindowsCoverTheScreen()
    {
        QFETCH(QString, kind);
        FakeDialogs fake;
        Zoomed z(kind);
        QVERIFY(QTest::qWaitForWindowExposed(z.window));
        const QRect available = z.window->screen()->availableGeometry();
        QTRY_VERIFY2(z.window->frameGeometry().contains(available),
                     qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                    .arg(z.window->width())
                                    .arg(z.window->height())
                                    .arg(available.width())
                                    .arg(available.height())));
        // Shown again after closing, it still covers the screen.
        z.window->hide();
        z.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(z.window));
        QVERIFY(z.window->frameGeometry().contains(available));
    }
};

QTEST_MAIN(TestPageZoom)
#include "tst_pagezoom.moc"
