#pragma once
// Waiting for the file cups-pdf writes for a print job: it appears in the
// queue's output folder some time after the job was sent and grows while
// the filter runs, so a test polls until the file is complete.

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtTest>

namespace testenv
{

// pdfinfo's report of a PDF, or empty when poppler cannot read it (yet).
inline QString pdfInfo(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first PDF in `folder` matching `pattern` (a name filter such as
// "*Titel*.pdf") that is not in `ignore`, once its size has stopped changing
// and pdfinfo reads it whole; empty after `timeoutMs` without one.
inline QString awaitPrintedPdf(const QString &folder, const QString &pattern, int timeoutMs = 120000,
                               const QStringList &ignore = {})
{
    const QDeadlineTimer deadline(timeoutMs);
    QString candidate;
    qint64 lastSize = -1;
    while (!deadline.hasExpired()) {
        if (candidate.isEmpty()) {
            const QStringList found = QDir(folder).entryList({pattern}, QDir::Files, QDir::Time);
            for (const QString &name : found) {
                const QString path = QDir(folder).absoluteFilePath(name);
                if (!ignore.contains(path)) {
                    candidate = path;
                    break;
                }
            }
        }
        if (!candidate.isEmpty() && !QFileInfo::exists(candidate)) {
            // Another test printing at the same time took its own file away.
            candidate.clear();
            lastSize = -1;
        }
        if (!candidate.isEmpty()) {
            const qint64 size = QFileInfo(candidate).size();
            if (size > 0 && size == lastSize && pdfInfo(candidate).contains(QStringLiteral("Pages:")))
                return candidate;
            lastSize = size;
        }
        QTest::qWait(200);
    }
    return {};
}

} // namespace testenv
