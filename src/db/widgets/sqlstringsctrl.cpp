// The control binding of TTivraSQLStrings: it needs the widget classes, so it
// lives here rather than in the QtCore-only layer.

#include "dialogs.h"
#include "formatrules.h"
#include "sqlquote.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace
{
void showWrongKind(const QString &kindName, const QString &componentName)
{
    notella::dialogs().message(
        {notella::MsgIcon::None, QString(),
         QStringLiteral("Der SQLTyp von der TivraSQLStrings Komponente muss ") + kindName +
             QStringLiteral(" sein. Aktion abgebrochen.\r\nComponentname: ") + componentName,
         notella::MsgButton::Ok});
}

QObject *control(QWidget *window, const QString &name)
{
    // Searches the window's children at any depth. The empty check matters because findChild()
    // with a null name would match any child.
    return window && !name.isEmpty() ? window->findChild<QObject *>(name) : nullptr;
}

// Shows one column text in whichever kind of control was found; a kind not listed here is left
// untouched.
void setControl(QObject *c, const QString &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(c)) {
        edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
        // Stored numbers start at 1 and combo indexes at 0: "3" selects index 2, and "0" gives -1,
        // which clears the selection.
        combo->setCurrentIndex(FormatRules::toInt(value) - 1);
    } else if (auto *check = qobject_cast<QCheckBox *>(c)) {
        // Accepts the numeric forms of true and the word in any case, so "True" checks the box;
        // other text, "NULL" included, unchecks it.
        check->setChecked(value == u"-1" || value == u"1" || value.toUpper() == u"TRUE");
    } else if (auto *label = qobject_cast<QLabel *>(c)) {
        label->setText(value);
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(c)) {
        date->setDateTime(FormatRules::toDateTime(value));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(c)) {
        plain->setPlainText(value);
    } else if (auto *text = qobject_cast<QTextEdit *>(c)) {
        text->setPlainText(value);
    }
}

// The control's value for the statement; nullopt for a kind that has none.
std::optional<QString> controlValue(QObject *c, TTivraTyp kind)
{
    if (auto *edit = qobject_cast<QLineEdit *>(c))
        return SqlQuote::escape(edit->text(), kind);
    // Reverses the shift in setControl(): index 2 is saved as 3, and no selection (-1) as 0.
    if (auto *combo = qobject_cast<QComboBox *>(c))
        return QString::number(combo->currentIndex() + 1);
    if (auto *check = qobject_cast<QCheckBox *>(c))
        return check->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (auto *label = qobject_cast<QLabel *>(c))
        return SqlQuote::escape(label->text(), kind);
    // Only the date goes into the statement; the time shown in the control is not passed on.
    if (auto *date = qobject_cast<QDateTimeEdit *>(c))
        return TTivraSQLConvert::DateToSQLDate(date->date());
    if (auto *plain = qobject_cast<QPlainTextEdit *>(c))
        return SqlQuote::escape(plain->toPlainText(), kind);
    if (auto *text = qobject_cast<QTextEdit *>(c))
        return SqlQuote::escape(text->toPlainText(), kind);
    return std::nullopt;
}
} // namespace

bool TTivraSQLStrings::LoadSQL_ToCtrl(QWidget *window, const QVariantList &values,
                                      const QStringList &controlNames)
{
    if (m_type != st_SELECT) {
        showWrongKind(QStringLiteral("st_Select"), objectName());
        return false;
    }
    // The query has to run first, as its result is what the loop below reads from the connection's
    // Recordset.
    if (!LoadSQL(values, st_SELECT))
        return false;
    TTivraSQLConvert::InitTivra(m_tivra);
    const TDBRecordsets &rs = m_tivra->Recordset;
    // By position: column i goes to name i, whatever the column is called.
    const qsizetype count = std::min(rs.Columns.size(), controlNames.size());
    // With three columns and five names, the first three controls are filled and the rest keep
    // their content. Names without a matching control are skipped, and the values come from row 0.
    for (qsizetype i = 0; i < count; ++i) {
        if (QObject *c = control(window, controlNames[i]))
            setControl(c, rs.GetValue(0, rs.Columns[i]));
    }
    return true;
}

// Collects one value per name, in the order given, and hands the list to LoadSQL(), whose result
// is returned.
bool TTivraSQLStrings::SaveCtrl_ToSQL(QWidget *window, const QStringList &controlNames)
{
    if (m_type != st_INSERT_UPDATE) {
        showWrongKind(QStringLiteral("st_INSERT_UPDATE"), objectName());
        return false;
    }
    TTivraSQLConvert::InitTivra(m_tivra);
    // The kind steers the escaping of text values; without a connection object the Access rules
    // apply.
    const TTivraTyp kind = m_tivra ? m_tivra->DBType() : db_MSAccess;
    QVariantList values;
    values.reserve(controlNames.size());
    for (const QString &name : controlNames) {
        QObject *c = control(window, name);
        const std::optional<QString> value = c ? controlValue(c, kind) : std::nullopt;
        // A name that finds no control, or one of a kind without a value, is passed on as its own
        // text. This lets callers mix fixed values with control names and keeps the positions
        // aligned. An empty line edit still counts as having a value.
        values.append(value.value_or(name));
    }
    return LoadSQL(values);
}
