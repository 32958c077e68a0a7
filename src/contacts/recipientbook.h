#pragma once
// The recipient address book: the list of all recipients, their edit dialog,
// the hand-over of one recipient to the letter, deleting all and the import.

#include "addressbook.h"

#include <functional>

class QAbstractButton;
class QAction;
class QToolButton;
class AddressEditDialog;

class RecipientBook : public notella::AddressBookWindow
{
    Q_OBJECT
public:
    explicit RecipientBook(QWidget *parent = nullptr);

    // The edit dialog, which is also the hand-over record.
    void setEditDialog(AddressEditDialog *dialog) { m_edit = dialog; }
    AddressEditDialog *editDialog() const { return m_edit; }

    // "Kontakte importieren" stays disabled until the import is given here;
    // then it runs the import and refills the list.
    void setImport(std::function<void()> runImport);
    QAbstractButton *importButton() const;

    void newEntry();
    void editEntry();
    void deleteEntry() override;
    void deleteAll();
    void runImport();
    void takeOver() override;

    QToolButton *newButton() const { return m_btnNew; }
    QToolButton *editButton() const { return m_btnEdit; }
    QToolButton *deleteButton() const { return m_btnDelete; }
    QToolButton *takeOverButton() const { return m_btnTakeOver; }
    QToolButton *closeButton() const { return m_btnClose; }

private:
    AddressEditDialog *m_edit = nullptr;
    std::function<void()> m_import;
    QToolButton *m_btnNew;
    QToolButton *m_btnEdit;
    QToolButton *m_btnDelete;
    QToolButton *m_btnImport;
    QToolButton *m_btnTakeOver;
    QToolButton *m_btnClose;
};
