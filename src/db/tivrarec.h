#pragma once
// Wraps one live recordset: moves through its rows, describes its columns,
// reads values as text or typed, and saves the whole recordset as XML.
// Errors are kept in LastError and never shown.

#include "clientrecordset.h"
#include "tivratypes.h"

#include <memory>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

class TTivraRec
{
public:
    TTivraRec() = default;
    explicit TTivraRec(std::shared_ptr<ClientRecordset> rec) : OLERec(std::move(rec)) {}

    std::shared_ptr<ClientRecordset> OLERec;
    TTivraRecError LastError;

    bool ISRecord() const { return OLERec && OLERec->isOpen(); }
    bool CanMove(TMoveTyp MoveTyp);
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();
    bool MoveTO(int Nr);
    bool EOF_();
    bool BOF_();

    QStringList GetColumns();
    qint16 GetColType(const QString &Column);
    qint32 GetColTypeMaxSize(const QString &Column);
    qint32 GetValTypeUseSize(const QString &Column);
    bool GetColTypeCanNull(const QString &Column);
    // The current row's value in text form: "NULL" for NULL, empty on error.
    QString GetVal(const QString &Column);
    // The value converted to the given type; false when not open, on error or for NULL.
    bool GetVal(const QString &Column, QMetaType::Type VarType, QVariant &Res);
    QString GetColTypeAsString(const QString &Column, TTivraTyp ATivraTyp);
    static QString GetDataTypeAsString(int code, TTivraTyp ATivraTyp);

    // Writes all rows with their column descriptions as XML (format in recordsetxml.h).
    bool Save(const QString &Filename, TRecSaveType RecSaveType);
    void AssignTivra(const TTivraRec &other) { OLERec = other.OLERec; }

    // The text form of a value of the given column type.
    static QString ValueToText(const QVariant &value, qint16 type, bool *ok = nullptr);

    void ClearLastError() { LastError = {}; }

private:
    // Index of the column on an open recordset, recording an error otherwise.
    int field(const QString &Column);
    void recordError(qint32 code, const QString &msg, const QString &src);
};
