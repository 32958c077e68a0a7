/*
 * Declares a dialog that adds just a constructor to QDialog.
 */
#pragma once

#include <QDialog>

class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
};
