#pragma once
// The statements of the document archive. Folder names and search terms come
// from the user, so they enter the SQL only as quoted literals.

#include "tivratypes.h"

#include <optional>
#include <QList>
#include <QString>

namespace notella::archive
{

// The folder that new letters go to; it cannot be deleted.
QString generalFolder();

// The letters of one folder, or of every folder for nullopt, in list order.
// columns is the data mode's archive column list (between SELECT and FROM).
QString folderSelect(const QString &columns, const std::optional<QString> &folder, TTivraTyp kind);

// Every letter whose reason, subject, stored message, recipient name or firm
// or date holds term as typed: % and _ are no wildcards. Letter case is
// ignored, for umlauts too.
QString searchSelect(const QString &columns, const QString &term, TTivraTyp kind);
// The WHERE condition of searchSelect (a chain of ORs, to be bracketed when combined).
QString searchCondition(const QString &term, TTivraTyp kind);

// The LIKE pattern for "term occurs anywhere", with '!' escaping itself, % and _.
QString containsPattern(const QString &term);

QString insertFolderStatement(const QString &name, TTivraTyp kind);
QString deleteFolderStatement(const QString &name, TTivraTyp kind);
QString moveLetterStatement(int id, const QString &folder, TTivraTyp kind);
// The folder's rows in `schubkasten`; none when it does not exist.
QString folderExistsSelect(const QString &folder, TTivraTyp kind);

// The three column widths as hundredths of the list's width.
QList<int> proportionalWidths(int listWidth);

} // namespace notella::archive
