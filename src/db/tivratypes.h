#pragma once
// Enumerations, records and provider type codes shared by the database layer.

#include <QString>
#include <QtGlobal>

enum TTivraTyp : quint8 {
    db_MSSQL = 0,
    db_MYSQL = 1,
    db_MSAccess = 2,
    db_dBase_OLEDB = 3,
    db_dBase_ODBC = 4,
    db_MSExcel97 = 5,
    db_Oracle = 6,
    db_DSN = 7,
    db_OLEConnectionString = 8,
    db_Text = 9,
    db_Paradox_OLEDB = 10,
    db_Paradox_ODBC = 11,
};

enum tsqltyp : quint8 { st_SELECT = 0, st_INSERT_UPDATE = 1, st_COMMAND = 2 };

enum TMoveTyp : quint8 { mt_Next = 0, mt_Previous = 1, mt_Last = 2, mt_first = 3 };

enum TRecSaveType : quint8 { rst_XML = 0 };

// Column type codes as the providers report them (the ADO DataTypeEnum values).
namespace AdoType
{
enum : qint16 {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adPropVariant = 138,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
    adArray = 8192,
};
}

// Result codes the layer reports (HRESULTs as the platform's data access objects use them).
namespace ProviderResult
{
constexpr qint32 Fail = qint32(0x80004005);             // unspecified provider failure
constexpr qint32 ErrorsInCommand = qint32(0x80040E14);  // statement rejected
constexpr qint32 ProviderNotFound = qint32(0x800A0E7A); // no provider for the connection string
constexpr qint32 ObjectClosed = qint32(0x800A0E78);     // operation on a closed object
constexpr qint32 CastError = 9982;                      // value conversion failed
} // namespace ProviderResult

struct TTypeInfo {
    qint16 DataType = AdoType::adIUnknown;
    qint32 MaxSize = 0;
    bool CanNull = false;
};

// The error record of a connection (TTivraConError) and of a recordset wrapper (TTivraRecError).
struct TTivraConError {
    QString msg;
    QString src;
    qint32 code = 0;
    bool isEmpty() const { return code == 0 && msg.isEmpty() && src.isEmpty(); }
};
using TTivraRecError = TTivraConError;

// Connection settings; every string is held cut to 255 characters.
struct TTivraConnectionOpt {
    TTivraTyp DBType = db_MSSQL;
    QString DataSource;
    QString InitialDB;
    QString UserName;
    QString Passwort;
    bool CanShowMsg = false;
    bool CanCreateAccessDB = false;
    QString AccessDBPW;
    bool WindowsSecurity = false;

    static constexpr int MaxStringLength = 255;
    bool operator==(const TTivraConnectionOpt &) const = default;
};
