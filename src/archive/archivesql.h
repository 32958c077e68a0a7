#pragma once
// The statements of the document archive. Folder names and search terms come
// from the user, so they enter the SQL only as quoted literals.

#include "tivratypes.h"

#include <optional>
#include <QList>
#include <QString>

class TTivra;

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
// the ones searchSelect finds, in its order with equal recipients by id.
// loweredTerm: the term as the server lowers it; a term of fewer than three
// bytes reads every letter. idRange: a condition on `id` that limits the
// letters read (empty: all).
QString serverSignatureSearchSelect(const QString &columns, const QString &term,
                                    const QByteArray &loweredTerm, const QString &idRange = {});

// The condition that the column `signatur` has every bit set that wanted has.
QString signatureBitsCondition(const QByteArray &wanted);

// The search among the letters with the given ids only (none: no letter), in
// the order of serverSignatureSearchSelect.
QString serverCandidateSearchSelect(const QString &columns, const QString &term, const QStringList &ids);

// The guard table that tells the server keeps the search signatures also by
// bit (table `dokumente_suche_scheiben`, see searchslices.h).
QString serverSliceMarker();

// On the server the list is read a page at a time.
constexpr int ServerPageRows = 250;

// One page of a folder's letters (or all letters for nullopt) on the server,
// from `offset` on, in list order with the key deciding ties so that pages
// neither repeat nor skip a letter. listTable: read the narrow list table
// `dokumente_liste` instead of the letters themselves.
QString serverPageSelect(const QString &columns, const std::optional<QString> &folder, int offset,
                         bool listTable);

// The guard table that tells the list table has the sort key `sk` and the folder
// column `ordner` with their indexes (serverSortedPageSelect).
QString serverSortKeyMarker();

// The sort key of a recipient column on the server: the first 64 bytes of its
// collation weights in the German order, padded with the weight of a space as
// the collation compares (NULL: empty, first). Never out of order: a recipient
// before another in list order never has the greater key; equal keys are ties.
QString serverSortKey(const QString &column);

// Folder names up to this many characters are held in `ordner`, longer ones there as NULL.
constexpr int ServerFolderChars = 500;

// The first statement of a page read by sort key: whether the folder has
// letters whose name is too long for `ordner` (lang), and the sort keys, in
// hex, at the page's first and last row (von, bis; NULL where there is none).
QString serverPageBoundsSelect(const std::optional<QString> &folder, int offset);
// The number of the folder's letters with a smaller key than `lo` (davor).
QString serverPageBeforeSelect(const std::optional<QString> &folder, const QByteArray &lo);
// The page as serverPageSelect gives it, sorting only the letters with keys
// from lo to hi (nullopt: no bound), both in hex; before: the folder's letters below lo.
QString serverKeyRangePageSelect(const QString &columns, const std::optional<QString> &folder, int offset,
                                 const std::optional<QByteArray> &lo, const std::optional<QByteArray> &hi,
                                 int before);

// A page statement on the server as serverPageSelect(…, true) gives it, asking
// the server for the page's sort key bounds first, so that only the few
// letters between them are sorted rather than the whole folder. Falls back to
// serverPageSelect where the keys cannot help (a folder name too long for the
// folder column) or the bounds cannot be read.
QString serverSortedPageSelect(TTivra &db, const QString &columns, const std::optional<QString> &folder,
                               int offset);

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
