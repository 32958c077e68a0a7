/*
 * Puts column metadata, row moves and value reads on top of a shared ClientRecordset, turning its
 * values into German regional text or a requested type. Column access goes through field(), which
 * turns a name into an index or records why it could not; the moves go through CanMove() first.
 * These public calls start by clearing LastError, so it describes the latest of them and has to be
 * read before the next one. Provider exceptions during value reads become LastError entries, while
 * those of a move pass through to the caller.
 */
#include "tivrarec.h"

#include "provider.h"
#include "recordsetxml.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace
{
const QString castSource = QStringLiteral("Cast Error (variant to type)");

// Decimal text from a server ("12.50") in the regional form ("12,5").
QString regionalDecimal(QString s)
{
    // Zeros are cut only behind a decimal point, so "100" stays "100". Text with an exponent is
    // left alone because its last zeros belong to the exponent: "1.5E10" becomes "1,5E10", not
    // "1,5E1".
    if (s.contains(u'.') && !s.contains(u'e') && !s.contains(u'E')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        // Reached with a bare point when all decimals were zeros: "7.00" is now "7." and ends as
        // "7".
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    s.replace(u'.', u',');
    return s;
}

// Fifteen digits hide binary rounding noise, so 0.1 + 0.2 gives "0,3".
QString regionalFloat(double d)
{
    // 15 significant digits, decimal comma, no grouping: the regional float text.
    QString s = QString::number(d, 'g', 15);
    s.replace(u'.', u',');
    // Must run before the plain "e" replacement, which would otherwise leave the plus sign in
    // place: "1e+20" becomes "1E20", while "1e-07" becomes "1E-07".
    s.replace(QStringLiteral("e+"), QStringLiteral("E"));
    s.replace(u'e', u'E');
    return s;
}
} // namespace

void TTivraRec::recordError(qint32 code, const QString &msg, const QString &src)
{
    // The record's members are ordered text, source, code, unlike the parameters here.
    LastError = {msg, src, code};
}

// Does not clear LastError itself, so callers do that first. A result of -1 always comes with a
// recorded error and must not be used as an index.
int TTivraRec::field(const QString &Column)
{
    if (!ISRecord()) {
        recordError(ProviderResult::ObjectClosed,
                    QStringLiteral("Der Vorgang ist bei einem geschlossenen Objekt nicht zulässig."),
                    QStringLiteral("ADODB.Recordset"));
        return -1;
    }
    const int idx = OLERec->fieldIndex(Column);
    if (idx < 0)
        recordError(qint32(0x800A0CC1),
                    QStringLiteral("Das Element \"%1\" wurde in der Auflistung nicht gefunden.").arg(Column),
                    QStringLiteral("ADODB.Fields"));
    return idx;
}

// Tells whether a move has somewhere to go. A closed recordset and a refused direction both give
// false with LastError empty, so the caller cannot tell them apart from the error record.
bool TTivraRec::CanMove(TMoveTyp MoveTyp)
{
    ClearLastError();
    if (!ISRecord())
        return false;
    const bool eof = OLERec->eof();
    const bool bof = OLERec->bof();
    switch (MoveTyp) {
    // Moving on from the last row is allowed, since eof is not yet set there; that step is what
    // brings the recordset to its end and lets a read loop finish.
    case mt_Next:
        return !eof;
    case mt_Previous:
        return !bof;
    // First and last need at least one row. Both flags are set together only when there are none,
    // so a recordset standing past its last row can still be moved back.
    case mt_Last:
    case mt_first:
        return !(eof && bof);
    }
    return false;
}

// A refused move changes nothing; a provider error of the move itself reaches the caller.
bool TTivraRec::MoveFirst()
{
    if (!CanMove(mt_first))
        return false;
    OLERec->moveFirst();
    return true;
}

bool TTivraRec::MoveLast()
{
    if (!CanMove(mt_Last))
        return false;
    OLERec->moveLast();
    return true;
}

bool TTivraRec::MoveNext()
{
    if (!CanMove(mt_Next))
        return false;
    OLERec->moveNext();
    return true;
}

bool TTivraRec::MovePrevious()
{
    if (!CanMove(mt_Previous))
        return false;
    OLERec->movePrevious();
    return true;
}

// Refused only when closed or without rows, as eof and bof must both block. Nr is handed on
// unchecked, so its range is left to the recordset.
bool TTivraRec::MoveTO(int Nr)
{
    if (!CanMove(mt_Next) && !CanMove(mt_Previous))
        return false;
    OLERec->move(Nr);
    return true;
}

// A closed recordset answers false, just like one standing on a row. Loops that wait for the end
// therefore need ISRecord() checked beforehand.
bool TTivraRec::EOF_()
{
    return ISRecord() && OLERec->eof();
}

bool TTivraRec::BOF_()
{
    return ISRecord() && OLERec->bof();
}

QStringList TTivraRec::GetColumns()
{
    ClearLastError();
    QStringList names;
    if (!ISRecord()) {
        // Called for its side effect alone: on a closed recordset it records the error and returns
        // before looking at the empty name.
        field(QString());
        return names;
    }
    const auto &fields = OLERec->fields();
    names.reserve(fields.size());
    for (const ProviderField &f : fields)
        names.append(f.name);
    return names;
}

// On failure the result is adIUnknown, which is also a real type code; LastError tells the two
// apart.
qint16 TTivraRec::GetColType(const QString &Column)
{
    ClearLastError();
    const int i = field(Column);
    return i < 0 ? qint16(AdoType::adIUnknown) : OLERec->fields()[i].type;
}

qint32 TTivraRec::GetColTypeMaxSize(const QString &Column)
{
    ClearLastError();
    const int i = field(Column);
    return i < 0 ? 0 : OLERec->fields()[i].definedSize;
}

// False means either that the column refuses NULL or that it was not found; check LastError to
// know which.
bool TTivraRec::GetColTypeCanNull(const QString &Column)
{
    ClearLastError();
    const int i = field(Column);
    return i >= 0 && OLERec->fields()[i].nullable;
}

// Size of the current row's value, not of the column definition. The unit depends on the type:
// UTF-16 units for text, so "Müller" gives 6, and bytes for binary data. NULL gives 0.
qint32 TTivraRec::GetValTypeUseSize(const QString &Column)
{
    ClearLastError();
    const int i = field(Column);
    if (i < 0)
        return 0;
    try {
        const QVariant &v = OLERec->value(i);
        if (!v.isValid())
            return 0;
        switch (v.typeId()) {
        case QMetaType::QString:
            return qint32(v.toString().size());
        case QMetaType::QByteArray:
            return qint32(v.toByteArray().size());
        case QMetaType::Bool:
            return 2;
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return 8;
        default:
            return qint32(v.toString().size());
        }
    } catch (const ProviderException &e) {
        recordError(e.error().code, e.error().description, e.error().source);
        return 0;
    }
}

// Chooses the format by the type the value holds; the column type matters only for strings.
// "12.50" from an adNumeric column becomes "12,5", but from a text column it stays as it is. NULL
// counts as a success, so ok stays true.
QString TTivraRec::ValueToText(const QVariant &v, qint16 type, bool *ok)
{
    if (ok)
        *ok = true;
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QString:
        if (type == AdoType::adNumeric || type == AdoType::adDecimal || type == AdoType::adCurrency ||
            type == AdoType::adVarNumeric)
            return regionalDecimal(v.toString());
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return regionalFloat(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        // 5 March 2024 at 14:30 gives "05.03.2024 14:30:00", at midnight "05.03.2024". The
        // comparison includes milliseconds, so half a second past midnight still prints
        // "00:00:00".
        const QDateTime dt = v.toDateTime();
        // The time is left out at midnight, as the regional date-time text does.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QByteArray:
        // Binary columns have no text form; they are read through the binary transfer.
        if (ok)
            *ok = false;
        return {};
    default:
        return v.toString();
    }
}

// A text column holding the word NULL looks the same as a real NULL here; the typed overload can
// tell them apart.
QString TTivraRec::GetVal(const QString &Column)
{
    ClearLastError();
    const int i = field(Column);
    if (i < 0)
        return {};
    try {
        bool ok = true;
        QString text = ValueToText(OLERec->value(i), OLERec->fields()[i].type, &ok);
        if (!ok)
            recordError(ProviderResult::CastError,
                        QStringLiteral("Der Wert der Spalte \"%1\" kann nicht in Text umgewandelt werden.")
                            .arg(Column),
                        castSource);
        return text;
    } catch (const ProviderException &e) {
        recordError(e.error().code, e.error().description, e.error().source);
        return {};
    }
}

// False with an empty LastError means NULL, false with an entry means a failure. Res is assigned
// only after a successful conversion, so it keeps its old content otherwise.
bool TTivraRec::GetVal(const QString &Column, QMetaType::Type VarType, QVariant &Res)
{
    ClearLastError();
    const int i = field(Column);
    if (i < 0)
        return false;
    try {
        // Taken as a copy because convert() changes the variant in place.
        QVariant v = OLERec->value(i);
        if (!v.isValid() || v.isNull())
            return false;
        if (!v.convert(QMetaType(VarType))) {
            recordError(
                ProviderResult::CastError,
                QStringLiteral("Der Wert der Spalte \"%1\" kann nicht in den Typ %2 umgewandelt werden.")
                    .arg(Column, QString::fromLatin1(QMetaType(VarType).name())),
                castSource);
            return false;
        }
        Res = v;
        return true;
    } catch (const ProviderException &e) {
        recordError(e.error().code, e.error().description, e.error().source);
        return false;
    }
}

// A column that is not found reaches the name table as adIUnknown, so for Access it reads
// "Unknown" with LastError set.
QString TTivraRec::GetColTypeAsString(const QString &Column, TTivraTyp ATivraTyp)
{
    return GetDataTypeAsString(GetColType(Column), ATivraTyp);
}

// Names exist only for Access; other kinds get an empty string. The names cannot be mapped back to
// codes, since adVarChar and adVarWChar both give "VarChar". "Unknown" is the code adIUnknown,
// lower-case "unknown" a code not listed.
QString TTivraRec::GetDataTypeAsString(int code, TTivraTyp ATivraTyp)
{
    if (ATivraTyp != db_MSAccess)
        return {};
    using namespace AdoType;
    switch (code) {
    case adEmpty:
        return QStringLiteral("Empty");
    case adSmallInt:
        return QStringLiteral("SmallInt");
    case adInteger:
        return QStringLiteral("Int");
    case adSingle:
        return QStringLiteral("Single");
    case adDouble:
        return QStringLiteral("Double");
    case adCurrency:
        return QStringLiteral("Currency");
    case adDate:
        return QStringLiteral("Date");
    case adBSTR:
        return QStringLiteral("BSTR");
    case adIDispatch:
        return QStringLiteral("Dispatch");
    case adError:
        return QStringLiteral("Error");
    case adBoolean:
        return QStringLiteral("Bool");
    case adVariant:
        return QStringLiteral("Variant");
    case adIUnknown:
        return QStringLiteral("Unknown");
    case adDecimal:
        return QStringLiteral("Decimal");
    case adTinyInt:
        return QStringLiteral("TinyInt");
    case adUnsignedTinyInt:
        return QStringLiteral("UnsignedTinyInt");
    case adUnsignedSmallInt:
        return QStringLiteral("UnsignedSmallInt");
    case adUnsignedInt:
        return QStringLiteral("UnsignedInt");
    case adBigInt:
        return QStringLiteral("BigInt");
    case adUnsignedBigInt:
        return QStringLiteral("UnsignedBigInt");
    case adFileTime:
        return QStringLiteral("FileTime");
    case adGUID:
        return QStringLiteral("GUID");
    case adBinary:
        return QStringLiteral("Binary");
    case adChar:
        return QStringLiteral("Char");
    case adWChar:
        return QStringLiteral("WChar");
    case adNumeric:
        return QStringLiteral("Numeric");
    case adUserDefined:
        return QStringLiteral("UserDefined");
    case adDBDate:
        return QStringLiteral("DBDate");
    case adDBTime:
        return QStringLiteral("DBTime");
    case adDBTimeStamp:
        return QStringLiteral("DBTimeStamp");
    case adChapter:
        return QStringLiteral("Chapter");
    case adPropVariant:
        return QStringLiteral("PropVariant");
    case adVarNumeric:
        return QStringLiteral("VarNumeric");
    case adVarChar:
        return QStringLiteral("VarChar");
    case adLongVarChar:
        return QStringLiteral("LongVarChar");
    case adVarWChar:
        return QStringLiteral("VarChar");
    case adLongVarWChar:
        return QStringLiteral("Memo");
    case adVarBinary:
        return QStringLiteral("VarBinary");
    case adLongVarBinary:
        return QStringLiteral("LongBinary");
    // Matches the bare flag only; combined with an element type, as in 8192 + 3, the code falls to
    // the default.
    case adArray:
        return QStringLiteral("Array");
    default:
        return QStringLiteral("unknown");
    }
}

bool TTivraRec::Save(const QString &Filename, TRecSaveType RecSaveType)
{
    ClearLastError();
    // An unsupported format or closed recordset returns false without an error entry; only a
    // failed write leaves one.
    if (RecSaveType != rst_XML || !ISRecord())
        return false;
    QString error;
    if (!RecordsetXml::write(*OLERec, Filename, &error)) {
        recordError(ProviderResult::Fail, error, QStringLiteral("ADODB.Recordset"));
        return false;
    }
    return true;
}
