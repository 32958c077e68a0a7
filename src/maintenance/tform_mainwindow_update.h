/*
 * Declares a plain QDialog subclass that adds just a constructor.
 */
#pragma once

#include <QDialog>

class Tform_MainWindow_update : public QDialog
{
    Q_OBJECT
public:
    explicit Tform_MainWindow_update(QWidget *parent = nullptr);
};
