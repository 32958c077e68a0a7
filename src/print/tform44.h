/*
 * Declares a plain QDialog subclass whose parent is optional.
 */
#pragma once

#include <QDialog>

class TForm44 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm44(QWidget *parent = nullptr);
};
