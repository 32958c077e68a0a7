#pragma once
// The edit dialog of both address books: the fields of one sender (table
// `absender`) or one recipient (table `empfaenger`). A table of fields per
// book decides which fields there are, where they sit and how they are loaded
// and saved. The fields are also the hand-over record the main window reads.

#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTivra;

class AddressEditDialog : public QDialog
{
    Q_OBJECT
public:
    enum Book { Sender, Recipient };

    static const QString NoDataText;

    explicit AddressEditDialog(Book book, QWidget *parent = nullptr);

    Book book() const { return m_book; }
    void setDatabase(TTivra *tivra) { m_tivra = tivra; }
    TTivra *database() const { return m_tivra; }

    // Loads the entry with this key into the fields (and the recipient's
    // salutation into its box); a key that matches no row empties every field.
    bool load(qint64 key);
    // "Eingabefelder leeren" and the state before a new entry: every field,
    // the hidden key included; the salutation box keeps its text.
    void clearFields();
    // "Absender speichern" / "Empfänger speichern": true when the entry was
    // stored and the dialog closed.
    bool save();

    // The field of a column ("id", "firma", ...; "anrede" is the recipient's
    // hidden salutation); nullptr when the book has no such one-line field.
    QLineEdit *line(QStringView column) const;
    // The multi-line box of a column ("bank", "sonstiges" of a sender).
    QPlainTextEdit *box(QStringView column) const;
    // The text a column holds, whichever kind of field shows it; a box gives
    // its lines as typed.
    QString value(QStringView column) const;

    QComboBox *anredeBox() const { return m_anredeBox; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *closeButton() const { return m_close; }

private:
    Book m_book;
    TTivra *m_tivra = nullptr;
    QHash<QString, QLineEdit *> m_lines;
    QHash<QString, QPlainTextEdit *> m_boxes;
    QComboBox *m_anredeBox = nullptr;
    QPushButton *m_save;
    QPushButton *m_clear;
    QPushButton *m_close;
};
