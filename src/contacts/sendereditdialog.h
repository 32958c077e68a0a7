#pragma once
// The sender edit dialog: the fields of one sender, saved into `absender`.
// Its fields are also the hand-over record the main window reads.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTivra;

class SenderEditDialog : public QDialog
{
    Q_OBJECT
public:
    static const QString NoDataText;

    explicit SenderEditDialog(QWidget *parent = nullptr);

    void setDatabase(TTivra *tivra) { m_tivra = tivra; }
    TTivra *database() const { return m_tivra; }

    // Loads the sender with this key into the fields; a key that matches no
    // row empties every field.
    bool load(qint64 key);
    // "Eingabefelder leeren": all eleven fields, the hidden key included.
    void clearFields();
    // "Absender speichern": true when the sender was stored and the dialog closed.
    bool save();

    QPushButton *saveButton() const { return m_save; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *closeButton() const { return m_close; }

    // The data fields, named by the columns of `absender`. They hold the
    // sender loaded last and are the hand-over record the main window reads.
    QLineEdit *id; // hidden key
    QLineEdit *firma;
    QLineEdit *name;
    QLineEdit *zusatz;
    QLineEdit *strasse;
    QLineEdit *ort;
    QLineEdit *fon;
    QLineEdit *fax;
    QLineEdit *freitext;
    QPlainTextEdit *sonstiges;
    QPlainTextEdit *bank;

private:
    TTivra *m_tivra = nullptr;
    QPushButton *m_save;
    QPushButton *m_clear;
    QPushButton *m_close;
};
