#pragma once
// One SQL statement kept as a template with Format placeholders, its statement
// kind and the database component that runs it. A window supplies only the
// placeholder values; the component runs the statement, copies its result or
// moves the first row into the window's controls and back.

#include "dbrecordsets.h"
#include "sqlconvert.h"
#include "tivra.h"
#include "tivraerrors.h"
#include "tivratypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class QWidget;

// One entry of a list filled from a result: the display text and, when a key
// column was named, the row's key.
struct TTivraStringItem {
    QString Text;
    bool HasKey = false;
    int Key = 0;
    bool operator==(const TTivraStringItem &) const = default;
};
using TTivraStringItems = QList<TTivraStringItem>;

class TTivraSQLStrings : public QObject
{
    Q_OBJECT
public:
    explicit TTivraSQLStrings(QObject *owner = nullptr);
    ~TTivraSQLStrings() override;

    QStringList SQLString() const { return m_lines; }
    void SetSQLString(const QStringList &lines) { m_lines = lines; }
    tsqltyp SQLTyp() const { return m_type; }
    void SetSQLTyp(tsqltyp type) { m_type = type; }
    TTivra *Tivra() const { return m_tivra.data(); }
    // Also makes the component the one whose kind decides the SQL dialect.
    void SetTivra(TTivra *tivra);
    QString Comment() const { return m_comment; }
    void SetComment(const QString &comment) { m_comment = comment; }
    TTivraSQLConvert SQLConvert;

    bool IsDBOpen() const;
    bool IsRecordSet() const;

    // The template's lines, each after one blank, with the placeholders filled
    // and the dialect markers converted. Throws EConvertError when the values
    // do not fit the placeholders.
    QString GetSQLString(const QVariantList &values = {});
    // The last filled statement before the dialect conversion.
    QString GetLastSQLString() const { return m_last; }

    // Runs the statement by SQLTyp (or the given kind); true when it succeeded.
    bool LoadSQL(const QVariantList &values = {});
    bool LoadSQL(const QVariantList &values, tsqltyp kind);
    // Runs the statement; after a successful SELECT the list holds the display
    // column of every row, with the key column's value when one is named.
    bool LoadSQL(const QVariantList &values, const QString &displayColumn, TTivraStringItems &list,
                 const QString &keyColumn);
    // Runs the statement; for st_SELECT the caller's table receives a copy of
    // the component's result (the previous one when the SELECT failed).
    bool LoadSQLEx(const QVariantList &values, TDBRecordsets &target);

    // Both are part of notella_dbwidgets (sqlstringsctrl.cpp), which a program
    // that binds controls links. Controls are found by object name in window.
    //
    // Runs the SELECT and writes the first row's columns, by position, into
    // the named line edits, combo boxes, check boxes, labels, date edits and
    // text edits. Throws EConvertError for a value a combo box or date edit
    // cannot take. False when the kind is wrong or the SELECT failed.
    bool LoadSQL_ToCtrl(QWidget *window, const QVariantList &values, const QStringList &controlNames);
    // Fills the placeholders with the named controls' values (text as the
    // content of a double-quoted literal) and runs the INSERT or UPDATE.
    bool SaveCtrl_ToSQL(QWidget *window, const QStringList &controlNames);

private:
    QStringList m_lines;
    tsqltyp m_type = st_SELECT;
    QPointer<TTivra> m_tivra;
    QString m_comment;
    QString m_last;
};
