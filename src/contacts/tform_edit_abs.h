#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class Tform_edit_abs : public QDialog
{
    Q_OBJECT
public:
    explicit Tform_edit_abs(QWidget *parent = nullptr);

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
};
