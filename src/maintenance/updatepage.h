#pragma once
// The product information page of the update server: its META tags, the
// version compare and the command that starts a downloaded update. Plain
// functions, so that tests and the fuzzer reach them without a window.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

namespace notella
{

// The values a page gives; a tag that is missing reads as empty text.
struct UpdatePage {
    QString product;        // "mxProduct"
    QString version;        // "mxVersion"
    QString email;          // "mxEmail"
    QString author;         // "mxAuthor"
    QString download;       // "mxDownload"
    QString clientSideName; // "mxClientSideName"
    QString runParameters;  // "mxRunParameters"
    QString redirection;    // "mxRedirection"

    bool operator==(const UpdatePage &) const = default;
};

// The version of this program, compared with the page's.
QString programVersion();

// The update page address the build was given (CMake's NOTELLA_UPDATE_URL),
// empty when none was; the setting "UpdateSeite" in section "Einstellungen" of
// config.ini replaces it.
QString shippedUpdatePageAddress();
// The address to read: the configured one, or the shipped one while the setting
// is empty. Empty when neither names one: updates are not configured.
QUrl updatePageAddress(const QString &configured);

// Decodes the page's bytes: the charset its META tag names when Qt knows it,
// otherwise UTF-8, and Latin-1 for text that is not valid UTF-8.
QString decodeUpdatePage(QByteArrayView bytes);

// Reads the tags line by line: a line carries a tag when it holds the upper-case
// text META NAME directly followed by ="name"; the value is the quoted text after
// CONTENT= (found regardless of case). Only the first such tag of a line counts,
// names match exactly, and a tag that appears twice keeps its first value.
UpdatePage parseUpdatePage(QStringView page);

// Splits both versions at the dots and compares the whole numbers from the left;
// a part that is not a number counts as 0, and parts beyond the end of the own
// version are not compared. True when the offered version is newer.
bool isNewerVersion(QStringView own, QStringView offered);

// The file name the page asks for, when it is a plain name inside the target
// folder; otherwise the last part of the download address; empty when neither is usable.
QString clientFileName(const UpdatePage &page, const QUrl &download);

// How a downloaded update is started: the file itself with the page's run parameters.
struct UpdateLaunch {
    QString program;
    QStringList arguments;

    bool operator==(const UpdateLaunch &) const = default;
};
UpdateLaunch updateLaunchCommand(const QString &file, const QString &runParameters);

} // namespace notella
