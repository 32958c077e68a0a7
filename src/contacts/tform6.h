/*
 * Declares TForm6 as a dialog with just a constructor.
 */
#pragma once

#include <QDialog>

class TForm6 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
};
