#pragma once

#include <QDialog>

class QLineEdit;

class Tform_edit_emp : public QDialog
{
    Q_OBJECT
public:
    explicit Tform_edit_emp(QWidget *parent = nullptr);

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
};
