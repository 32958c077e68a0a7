// Design 6: the fax cover sheet with the letter below it.

#include "moredesigns.h"

#include "dialogs.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QFileInfo>
#include <QImage>

namespace notella
{

namespace
{
const QString kNewLine(QLatin1Char('\n'));

// Line breaks in the text become separate paragraphs, all justified; a second call for the same
// cell appends.
void put(Table &t, int row, int column, const QString &text, int textStyle)
{
    t.cell(row, column).addLines(text, textStyle, ParaStyles::Justified, ParaStyles::Justified);
}

Table twoColumns(const QString &left, const QString &right, int textStyle)
{
    Table t(1, 2);
    t.columnPercent = {50, 50};
    put(t, 0, 0, left, textStyle);
    put(t, 0, 1, right, textStyle);
    return t;
}

// Row 0 holds the companies, rows 1 to 6 the six entries of rows[], row 7 stays empty as a gap and
// row 8 has the page total on the recipient's side. One more entry would fill the gap and two
// would run into the total, so the 9 has to grow with the list.
Table addressTable(const LetterLayoutInput &in, const QString &totalPages)
{
    Table t(9, 4);
    t.columnPercent = {20, 30, 20, 30};
    const int label = TextStyles::Exclus2;
    const int value = TextStyles::Bold;
    const QString firma = QStringLiteral("Firma");
    // Company labels appear only with a company; the rows below keep their labels even when the
    // value is empty.
    if (!in.a0.isEmpty()) {
        put(t, 0, 0, firma, label);
        put(t, 0, 1, in.a0, value);
    }
    if (!in.e0.isEmpty()) {
        put(t, 0, 2, firma, label);
        put(t, 0, 3, in.e0, value);
    }
    const QString recipientName = in.anredeempf.isEmpty() ? in.e1 : in.anredeempf + u' ' + in.e1;
    // sender and recipient are references, so recipientName has to be a named local that outlives
    // the loop.
    const struct {
        QString label;
        const QString &sender;
        const QString &recipient;
    } rows[] = {
        {QStringLiteral("Name"), in.a1, recipientName}, {QString(), in.a2, in.e2},
        {QStringLiteral("Straße"), in.a3, in.e3},       {QStringLiteral("Ort"), in.a4, in.e4},
        {QStringLiteral("Telefon"), in.a5, in.e5},      {QStringLiteral("Telefax"), in.a6, in.e6},
    };
    int row = 1;
    for (const auto &r : rows) {
        put(t, row, 0, r.label, label);
        put(t, row, 1, r.sender, value);
        put(t, row, 2, r.label, label);
        put(t, row, 3, r.recipient, value);
        ++row;
    }
    put(t, 8, 2, QStringLiteral("Gesamtseiten"), label);
    put(t, 8, 3, totalPages, value);
    return t;
}

} // namespace

// Name and company must both match, and among duplicates the last row returned wins. An empty
// result stands alike for no database, no name, a failed query or no match.
QString findSenderId(TTivra *database, const QString &name, const QString &company)
{
    if (!database || name.isEmpty())
        return {};
    const TTivraTyp kind = database->DBType();
    // The quoting depends on the kind of database. Both literals go through one arg() call, so a
    // %2 inside the name isn't taken for a placeholder.
    const QString sql = QStringLiteral("SELECT id, name FROM absender WHERE name=%1 AND firma=%2")
                            .arg(SqlQuote::literal(name, kind), SqlQuote::literal(company, kind));
    if (!database->DB_SELECT(sql) || database->Recordset.Rows() < 1)
        return {};
    return database->Recordset.GetValue(database->Recordset.Rows() - 1, QStringLiteral("id"));
}

void buildDesign6(LetterDocumentBuilder &body, LetterDocumentBuilder &, const LetterLayoutInput &in,
                  const LetterBuildContext &context)
{
    const QString proposed = QString::number(context.previousPageCount);
    // The proposal is the page count of the previous build, as this one isn't laid out yet; if the
    // box returns no value, it is used unchanged. The question comes up on every build of this
    // design.
    const std::optional<QString> entered = dialogs().inputBox(
        QStringLiteral("Gesamtseiten angeben"),
        QStringLiteral(
            "Bitte geben Sie die Gesamtseiten des Faxes an - addieren Sie bitte eventuelle Anhänge!"),
        proposed);
    const QString totalPages = entered.value_or(proposed);
    const QString senderId = findSenderId(context.database, in.a1, in.a0);

    body.setTextStyle(TextStyles::Normal);
    body.setParaStyle(ParaStyles::Justified);
    body.insertTable(twoColumns(QStringLiteral("TELEFAX"), in.e6, TextStyles::FaxTitle));
    body.insertRule();
    body.insertTable(twoColumns(QStringLiteral("Absender"), QStringLiteral("Empfänger"), TextStyles::Normal));
    body.insertTable(addressTable(in, totalPages));
    body.insertRule();
    body.write(kNewLine);

    body.setParaStyle(ParaStyles::Date);
    body.write(in.ort + QStringLiteral(", den ") + letterDateText(in.datum) + kNewLine);
    body.setParaStyle(ParaStyles::Justified);
    body.write(kNewLine);
    body.setTextStyle(TextStyles::Bold);
    body.write(in.betreff + kNewLine);
    body.setTextStyle(TextStyles::Normal);
    body.write(kNewLine);
    body.write(in.anrede + kNewLine);
    body.write(kNewLine);
    body.insertRichText(in.nachricht);
    body.write(kNewLine + kNewLine);
    body.write(in.gruss + kNewLine);

    // programFolder has to end in a separator, as nothing is put in between. Id 7 gives
    // unterschriften/unterschrift7.jpg; an empty id gives unterschriften/unterschrift.jpg, which
    // is used if it exists.
    const QString signature = context.programFolder + QStringLiteral("unterschriften/unterschrift") +
                              senderId + QStringLiteral(".jpg");
    if (QFileInfo::exists(signature)) {
        // An unreadable signature is left out without a word; the name still follows.
        const QImage picture(signature);
        if (body.insertPicture(picture, PictureAlign::Baseline))
            body.write(kNewLine);
    } else {
        // Without a file, three line breaks leave room above the name.
        body.write(kNewLine.repeated(3));
    }
    body.write(in.unter + kNewLine);
    if (in.enclosures) {
        body.write(kNewLine + kNewLine);
        body.write(QStringLiteral("Anlagen:") + kNewLine);
        body.write(in.anlagen);
    }
}

} // namespace notella
