/*
 * Builds, loads and saves the form for one address book entry, for senders or recipients, from a
 * table of fields. formOf picks the table; the constructor makes a widget for each field and files
 * it under its column name, and load and save reach the widgets by that name. The hidden "id" line
 * decides what saving does: load fills it for an existing entry, which is then updated, while an
 * empty one leads to an insert. The connection has to be set before load or save can reach the
 * database.
 */
#include "addresseditdialog.h"

#include "addressbook.h"
#include "dialogs.h"
#include "qtfieldtext.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

using notella::setIfChanged;

namespace
{

// Counted on the box's plain text, where a line break is one character.
constexpr int MultiLineLimit = 200;
constexpr int BoxLines = 5;

// The constructor chooses the widget by kind, and save chooses where the value is read from. A new
// kind needs a case in both switches.
enum class Kind {
    Key,        // the hidden row key
    Line,       // one-line text
    Box,        // multi-line text, stored with CR LF line ends
    Salutation, // hidden text the main window reads, typed in an editable box
};

// Where a field sits in the form: alone across the whole row, or as the left
// or right half of a pair.
enum class Side { Wide, Left, Right };

// The column name serves three purposes: column in the SQL, object name of the control and key in
// the dialog's maps. It therefore has to be unique within a form.
struct Field {
    const char *column;
    const char *label;
    Kind kind;
    // Stays -1 for the key, which has no visible widget and never reaches the grid.
    int row = -1;
    Side side = Side::Wide;
};

// The span only refers to its fields, so they must outlive the form; the constant arrays below do.
struct Form {
    const char *objectName;
    const char *table;
    const char *loadStatement;
    const char *saveCaption;
    // A new sender needs name and place; a new recipient needs one of them.
    bool needsNameAndPlace;
    std::span<const Field> fields;
};

// In the order of the load statement's columns; saving writes the same
// columns, the key left out, in the same order.
constexpr Field SenderFields[] = {
    {"id", "Eintrag", Kind::Key},
    {"firma", "Firma : ", Kind::Line, 0},
    {"name", "Name :", Kind::Line, 2},
    {"zusatz", "Postfach / Zusatz / Ansprechperson :", Kind::Line, 1},
    {"strasse", "Straße :", Kind::Line, 3},
    {"ort", "PLZ + Ort :", Kind::Line, 4},
    {"fon", "Telefon :", Kind::Line, 5, Side::Left},
    {"fax", "Telefax :", Kind::Line, 5, Side::Right},
    {"freitext", "Freitext (E-Mail oder Webadresse)  :", Kind::Line, 6},
    {"bank", "Bankverbindung (Geschäftsvorlage) :", Kind::Box, 8},
    {"sonstiges", "Sonst. Angaben (Geschäftsvorlage) :", Kind::Box, 7},
};

// Array order and place on the form are independent: "firma" is loaded before "anrede" and "name"
// but sits in row 1, below the two that share row 0.
constexpr Field RecipientFields[] = {
    {"id", "Eintrag", Kind::Key},
    {"firma", "Firma :", Kind::Line, 1},
    {"anrede", "Anrede :", Kind::Salutation, 0, Side::Left},
    {"name", "Name :", Kind::Line, 0, Side::Right},
    {"zusatz", "Postfach / Zusatz :", Kind::Line, 2},
    {"strasse", "Straße :", Kind::Line, 3},
    {"ort", "PLZ + Ort :", Kind::Line, 4},
    {"fon", "Telefon :", Kind::Line, 5, Side::Left},
    {"fax", "Telefax :", Kind::Line, 5, Side::Right},
};

// Both forms are built once and live until the program ends, so the returned reference stays
// valid. The columns of each select must match its field array position by position, because load
// passes the array's names along with the statement; %d takes the key.
const Form &formOf(AddressEditDialog::Book book)
{
    static const Form sender{"SenderEditDialog",
                             "absender",
                             "SELECT id ,firma, name ,zusatz ,strasse, ort ,fon ,fax, freitext, bank, "
                             "sonstiges FROM absender WHERE id=%d",
                             "Absender speichern",
                             true,
                             SenderFields};
    static const Form recipient{
        "RecipientEditDialog",
        "empfaenger",
        "SELECT id ,firma, anrede, name ,zusatz, strasse ,ort ,fon ,fax FROM empfaenger WHERE id=%d",
        "Empfänger speichern",
        false,
        RecipientFields};
    return book == AddressEditDialog::Sender ? sender : recipient;
}

void limitLength(QPlainTextEdit *edit, int limit)
{
    // QPlainTextEdit has no maximum length of its own, so the text is cut after each change. The
    // setPlainText below raises the signal again; that nested call finds the text within the limit
    // and returns.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = edit->textCursor();
        // setPlainText puts the cursor at the start, so its place is kept and capped. Pasting 30
        // characters at the end of 190 gives 220 with the cursor there; the text is cut to 200 and
        // the cursor goes to 200. Typing at position 10 of a full box drops the last character and
        // leaves the cursor at 11.
        const int position = std::min(cursor.position(), limit);
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
}

} // namespace

const QString AddressEditDialog::NoDataText =
    QStringLiteral("Sie haben keine Daten angegeben! Bitte füllen Sie alle Felder aus!");

AddressEditDialog::AddressEditDialog(Book book, QWidget *parent) : QDialog(parent), m_book(book)
{
    const Form &form = formOf(book);
    setObjectName(QString::fromLatin1(form.objectName));
    setWindowTitle(QStringLiteral("Adressdaten"));
    setAccessibleName(windowTitle());

    auto *panel = new QGroupBox(QStringLiteral("Adressdaten"), this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAccessibleName(panel->title());
    // Label beside field: columns 0 and 2 hold labels, 1 and 3 fields; a field
    // without a partner spans 1 to 3, so every row keeps its label next to it.
    auto *grid = new QGridLayout(panel);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 160);
    grid->setColumnMinimumWidth(3, 160);

    struct Placed {
        int row;
        Side side;
        QWidget *field;
    };
    // Collects the visible fields while the grid is filled, for the tab order further down.
    QList<Placed> placed;
    for (const Field &f : form.fields) {
        const QString column = QString::fromLatin1(f.column);
        const QString label = QString::fromUtf8(f.label);
        QWidget *shown = nullptr;
        int textTop = 0; // where a tall box's first line of text starts
        switch (f.kind) {
        case Kind::Key:
        case Kind::Salutation: {
            // The hidden line carries the column name, so load can fill it like a visible field.
            // Its parent is the dialog, as it has no place in the panel's grid.
            auto *edit = new QLineEdit(this);
            edit->setObjectName(column);
            edit->setAccessibleName(label);
            edit->hide();
            m_lines.insert(column, edit);
            if (f.kind == Kind::Salutation) {
                m_anredeBox = new QComboBox(panel);
                // A name other than the column's, which already belongs to the hidden line.
                m_anredeBox->setObjectName(QStringLiteral("anredeBox"));
                m_anredeBox->setAccessibleName(label);
                m_anredeBox->setEditable(true);
                // Free text is allowed beside the offered entries, but it is not added to the
                // list.
                m_anredeBox->setInsertPolicy(QComboBox::NoInsert);
                m_anredeBox->addItems({QString(), QStringLiteral("Herr"), QStringLiteral("Frau")});
                m_anredeBox->setCurrentIndex(0);
                shown = m_anredeBox;
            }
            break;
        }
        case Kind::Line: {
            auto *edit = new QLineEdit(panel);
            edit->setObjectName(column);
            edit->setAccessibleName(label);
            m_lines.insert(column, edit);
            shown = edit;
            break;
        }
        case Kind::Box: {
            auto *edit = new QPlainTextEdit(panel);
            edit->setObjectName(column);
            edit->setAccessibleName(label);
            // Tab leaves the box like any other field, while Enter still breaks the line.
            edit->setTabChangesFocus(true);
            limitLength(edit, MultiLineLimit);
            // Room for the few lines a design prints, not the scroll area's default.
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * BoxLines +
                                 2 * (edit->frameWidth() + int(edit->document()->documentMargin())));
            // The same distance that the height above counts twice. With a line spacing of 16, a
            // frame of 1 and a margin of 4, the box is 5 * 16 + 2 * 5 = 90 high and its text
            // starts at 5.
            textTop = edit->frameWidth() + int(edit->document()->documentMargin());
            m_boxes.insert(column, edit);
            shown = edit;
            break;
        }
        }
        // Only the key gets here without a visible widget; it needs neither label nor grid cell.
        if (!shown)
            continue;
        auto *caption = new QLabel(label, panel);
        caption->setObjectName(QStringLiteral("lbl_") + shown->objectName());
        caption->setBuddy(shown);
        // The label fills its cell beside the field; beside a tall box its
        // text starts at the box's first line.
        caption->setAlignment(Qt::AlignLeft | (f.kind == Kind::Box ? Qt::AlignTop : Qt::AlignVCenter));
        caption->setContentsMargins(0, textTop, 0, 0);
        // "fax", a right half, has its label in column 2 and its field in column 3; "fon" uses 0
        // and 1. A wide field starts in column 1 and spans three.
        const int labelColumn = f.side == Side::Right ? 2 : 0;
        grid->addWidget(caption, f.row, labelColumn);
        grid->addWidget(shown, f.row, labelColumn + 1, 1, f.side == Side::Wide ? 3 : 1);
        placed.append({f.row, f.side, shown});
    }

    // Tab and Enter go through the form as it reads: row by row, left to right.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        // The arrays follow the load statement, not the form: for senders "bank" in row 8 comes
        // before "sonstiges" in row 7. Within a row only a left half goes before a right one.
        return a.row != b.row ? a.row < b.row : a.side == Side::Left && b.side == Side::Right;
    });
    // Links each field to the one before it, so the ten visible sender fields take nine calls.
    for (qsizetype i = 1; i < placed.size(); ++i)
        setTabOrder(placed[i - 1].field, placed[i].field);

    m_save = new QPushButton(QString::fromUtf8(form.saveCaption), this);
    m_save->setObjectName(QStringLiteral("btnSpeichern"));
    m_clear = new QPushButton(QStringLiteral("Eingabefelder leeren"), this);
    m_clear->setObjectName(QStringLiteral("btnLeeren"));
    m_close = new QPushButton(QStringLiteral("Schließen"), this);
    m_close->setObjectName(QStringLiteral("btnSchliessen"));
    for (QPushButton *b : {m_save, m_clear, m_close}) {
        b->setAccessibleName(b->text());
        // Push buttons in a QDialog are auto-default, and Enter could then press one of them
        // instead of just moving on.
        b->setAutoDefault(false);
    }
    connect(m_save, &QPushButton::clicked, this, &AddressEditDialog::save);
    connect(m_clear, &QPushButton::clicked, this, &AddressEditDialog::clearFields);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addStretch();
    layout->addLayout(buttons);

    // Has to come last, because it reaches only the fields that exist by now.
    notella::installEnterAsTab(this);
}

// Null when the form has no such line, as for "freitext" with a recipient. The same holds for box,
// so a lookup that may miss has to be checked, as value does.
QLineEdit *AddressEditDialog::line(QStringView column) const
{
    return m_lines.value(column.toString());
}

QPlainTextEdit *AddressEditDialog::box(QStringView column) const
{
    return m_boxes.value(column.toString());
}

// Works for either kind of widget; an unknown column reads as empty text.
QString AddressEditDialog::value(QStringView column) const
{
    if (const QLineEdit *e = line(column))
        return e->text();
    if (const QPlainTextEdit *e = box(column))
        return e->toPlainText();
    return {};
}

bool AddressEditDialog::load(qint64 key)
{
    // A key that matches no row leaves every field empty.
    clearFields();
    const Form &form = formOf(m_book);
    QStringList columns;
    for (const Field &f : form.fields)
        columns << QString::fromLatin1(f.column);
    TTivraSQLStrings statement;
    statement.SetTivra(m_tivra);
    statement.SetSQLTyp(st_SELECT);
    statement.SetSQLString({QString::fromLatin1(form.loadStatement)});
    // The control for each column is found below this dialog; the hidden lines are filled as well,
    // including the key that save looks at later.
    const bool loaded = statement.LoadSQL_ToCtrl(this, {key}, columns);
    // The stored lines end with CR LF; the boxes show them as lines.
    for (QPlainTextEdit *e : std::as_const(m_boxes))
        setIfChanged(e, notella::boxLines(e->toPlainText()));
    // Only the recipient form has this box. Being editable, it also shows a stored salutation that
    // is not among its entries.
    if (m_anredeBox)
        m_anredeBox->setCurrentText(line(u"anrede")->text());
    return loaded;
}

// The hidden key is one of the lines and is emptied too, so whatever is typed afterwards is saved
// as a new entry and not over the one loaded before.
void AddressEditDialog::clearFields()
{
    for (QLineEdit *e : std::as_const(m_lines))
        e->clear();
    for (QPlainTextEdit *e : std::as_const(m_boxes))
        e->clear();
}

bool AddressEditDialog::save()
{
    const Form &form = formOf(m_book);
    const std::optional<qint64> key = notella::hiddenKey(line(u"id")->text());
    const bool noName = value(u"name").isEmpty();
    const bool noPlace = value(u"ort").isEmpty();
    // Only new entries are checked. With a name but no place, a sender is refused and a recipient
    // accepted; with neither, both are refused. An existing entry may be saved with these fields
    // empty.
    if (!key && (form.needsNameAndPlace ? noName || noPlace : noName && noPlace)) {
        notella::dialogs().information(QCoreApplication::applicationName(), NoDataText);
        return false;
    }

    notella::ColumnValues values;
    for (const Field &f : form.fields) {
        const QString column = QString::fromLatin1(f.column);
        switch (f.kind) {
        case Kind::Key:
            continue;
        case Kind::Line:
            // The replaced text is written back to the field first, so the form shows exactly what
            // goes into the statement, also when saving fails.
            line(column)->setText(notella::replaceQuotes(line(column)->text()));
            values.append({column, line(column)->text()});
            break;
        case Kind::Salutation:
            // The value comes from the visible box; the hidden line still holds what was loaded
            // and is brought up to date here.
            line(column)->setText(notella::replaceQuotes(m_anredeBox->currentText()));
            values.append({column, line(column)->text()});
            break;
        case Kind::Box:
            setIfChanged(box(column), notella::replaceQuotes(box(column)->toPlainText()));
            // Turns the box's lines into their stored form, the counterpart of boxLines in load.
            values.append({column, notella::storedLines(box(column)->toPlainText())});
            break;
        }
    }

    // The fallback merely lets the statement be built; without a connection the check below ends
    // in the error message.
    const TTivraTyp kind = m_tivra ? m_tivra->DBType() : db_MSAccess;
    const QString table = QString::fromLatin1(form.table);
    const QString sql = key ? notella::updateStatement(table, values, *key, kind)
                            : notella::insertStatement(table, values, kind);
    // A key that is no number cannot come from the database; nothing is written for it.
    if ((key && *key < 0) || !m_tivra || !m_tivra->DB_Command(sql)) {
        notella::dialogs().error(QCoreApplication::applicationName(), notella::saveFailedText(m_tivra));
        return false;
    }
    // accept only hides the dialog. Emptying it first means that, shown again without a load, it
    // starts with no key and so with a new entry.
    clearFields();
    accept();
    return true;
}
