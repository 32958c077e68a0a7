#pragma once
// The recipient edit dialog: the fields of one recipient, saved into
// `empfaenger`. Its fields are also the hand-over record the main window reads.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TTivra;

class RecipientEditDialog : public QDialog
{
    Q_OBJECT
public:
    static const QString NoDataText;

    explicit RecipientEditDialog(QWidget *parent = nullptr);

    void setDatabase(TTivra *tivra) { m_tivra = tivra; }
    TTivra *database() const { return m_tivra; }

    // Loads the recipient with this key into the fields, then shows its
    // salutation in the box; a key that matches no row empties every field.
    bool load(qint64 key);
    // "Eingabefelder leeren" and the state before a new entry: the hidden key,
    // the hidden salutation and the seven text fields; the box keeps its text.
    void clearFields();
    // "Empfänger speichern": true when the recipient was stored and the dialog closed.
    bool save();

    QComboBox *anredeBox() const { return m_anredeBox; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *closeButton() const { return m_close; }

    // The data fields, named by the columns of `empfaenger`. They hold the
    // recipient loaded last and are the hand-over record the main window reads.
    QLineEdit *id; // hidden key
    QLineEdit *firma;
    QLineEdit *anrede; // hidden form of address ("Herr", "Frau", empty or as typed)
    QLineEdit *name;
    QLineEdit *zusatz;
    QLineEdit *strasse;
    QLineEdit *ort;
    QLineEdit *fon;
    QLineEdit *fax;

private:
    TTivra *m_tivra = nullptr;
    QComboBox *m_anredeBox;
    QPushButton *m_save;
    QPushButton *m_clear;
    QPushButton *m_close;
};
