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

// The first `limit` letters of a folder (or of all) in the embedded database,
// in folderSelect's order, through the list order's table
// (GermanOrder::ListOrder), which holds the listed columns: only the letters
// whose key is not above the key at the list's last place are read and sorted.
QString listOrderFolderSelect(const QString &columns, const std::optional<QString> &folder, int limit);

// The n of the column list's leading "TOP n", or 0.
int listLimit(const QString &columns);

// " ORDER BY" recipient (e0, e1) in German order, then id: a total order,
// so that pages and merged parts of a list neither repeat nor skip a letter.
QString recipientThenIdOrder(TTivraTyp kind);

// The guard table that tells the narrow list table `dokumente_liste` on the
// server is complete and kept in step.
QString serverListMarker();

// The searched columns of a letter as one text on the server, prefix "NEW."
// inside a trigger: what the search signature of `dokumente_suche` describes.
QString serverSearchText(const QString &prefix);

// The search signature of a text (its UTF-8 bytes, lower case as the server
// lowers them): 4096 bits, one set for each three consecutive bytes. A text
// that holds a term has every bit of the term's signature set, so a letter
// whose signature lacks one of them cannot hold it.
QByteArray searchSignature(const QByteArray &lowered);
constexpr int SignatureBytes = 512;

// The search on the server with the list table: only letters whose signature
// has every bit of the term's (or that have none yet) are read, and of those
// the ones today's statement finds, in its order. loweredTerm: the term as the
// server lowers it; a term of fewer than three bytes gives searchSelect's statement.
QString serverSignatureSearchSelect(const QString &columns, const QString &term,
                                    const QByteArray &loweredTerm);

// On the server the list is read a page at a time.
constexpr int ServerPageRows = 250;

// One page of a folder's letters (or all letters for nullopt) on the server,
// from `offset` on, in list order with the key deciding ties so that pages
// neither repeat nor skip a letter. listTable: read the narrow list table
// `dokumente_liste` instead of the letters themselves.
QString serverPageSelect(const QString &columns, const std::optional<QString> &folder, int offset,
                         bool listTable);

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
