#pragma once
// Reads a PDF's text lines with their positions back through poppler's
// `pdftotext -bbox-layout`, in millimetres from the page's top-left corner.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace printtest
{

struct PdfLine {
    int page = 0; // 0-based
    QString text; // the line's words joined by single blanks
    double left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr double kPointToMm = 25.4 / 72.0;

// Every text line of every page, in reading order as poppler finds it.
// Empty when pdftotext fails.
inline std::vector<PdfLine> pdfLines(const QString &pdf, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    std::vector<PdfLine> lines;
    QXmlStreamReader xml(p.readAllStandardOutput());
    int page = -1;
    PdfLine current;
    QStringList words;
    const auto mm = [&](const char *name) {
        return xml.attributes().value(QLatin1String(name)).toDouble() * kPointToMm;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"page") {
                ++page;
            } else if (xml.name() == u"line") {
                current = PdfLine{page, {}, mm("xMin"), mm("yMin"), mm("xMax"), mm("yMax")};
                words.clear();
            } else if (xml.name() == u"word") {
                words << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == u"line") {
            current.text = words.join(u' ');
            lines.push_back(current);
        }
    }
    return lines;
}

// The first line on `page` whose text starts with `start`, or null.
inline const PdfLine *findLine(const std::vector<PdfLine> &lines, const QString &start, int page = 0)
{
    for (const PdfLine &line : lines) {
        if (line.page == page && line.text.startsWith(start))
            return &line;
    }
    return nullptr;
}

} // namespace printtest
