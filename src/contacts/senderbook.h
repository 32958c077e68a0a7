#pragma once
// The sender address book: the list of all senders, their edit dialog, the
// hand-over of one sender to the letter and the senders' signature images.

#include "addressbook.h"

class QAction;
class QToolButton;
class AddressEditDialog;

class SenderBook : public notella::AddressBookWindow
{
    Q_OBJECT
public:
    static const QString NoSenderText;
    static const QString SignatureHintText;
    static const QString SignatureFilter;
    static const QString SignatureTooLargeText;
    static const QString SignatureDoneText;

    explicit SenderBook(QWidget *parent = nullptr);

    // The edit dialog, which is also the hand-over record.
    void setEditDialog(AddressEditDialog *dialog) { m_edit = dialog; }
    AddressEditDialog *editDialog() const { return m_edit; }

    void newEntry();
    void editEntry();
    void deleteEntry() override;
    void takeOver() override;
    void storeSignature();

    QToolButton *newButton() const { return m_btnNew; }
    QToolButton *signatureButton() const { return m_btnSignature; }
    QToolButton *editButton() const { return m_btnEdit; }
    QToolButton *deleteButton() const { return m_btnDelete; }
    QToolButton *takeOverButton() const { return m_btnTakeOver; }
    QToolButton *closeButton() const { return m_btnClose; }

private:
    AddressEditDialog *m_edit = nullptr;
    QToolButton *m_btnNew;
    QToolButton *m_btnSignature;
    QToolButton *m_btnEdit;
    QToolButton *m_btnDelete;
    QToolButton *m_btnTakeOver;
    QToolButton *m_btnClose;
};
