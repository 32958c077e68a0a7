/*
 * Declares a plain QDialog subclass that adds just a constructor.
 */
#pragma once

#include <QDialog>

class Tbackupform : public QDialog
{
    Q_OBJECT
public:
    explicit Tbackupform(QWidget *parent = nullptr);
};
