#pragma once

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

// What the two lock dialogs share: a masked password entry, "Display text", OK and Cancel,
// and the notice that the lock is no encryption. Showing the dialog empties and masks the
// entries; the caller takes the password out, which empties them again.
class TPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *E_Password1 = nullptr;
    QCheckBox *CB_ClearText = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

    // Takes the entered password out of the dialog: every entry is emptied.
    QString takePassword();
    // Empties and masks the entries (as when the dialog is shown).
    virtual void reset();

protected:
    TPasswordDialog(const char *name, const QString &caption, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    QLineEdit *addPasswordEntry(const char *name, const QString &label);
    QList<QLineEdit *> m_entries;

private:
    QFormLayout *m_form = nullptr;
};

// "Lock project": a password typed twice. OK is usable only while both entries hold the
// same text, which is not empty.
class TF_SetPassword : public TPasswordDialog
{
    Q_OBJECT
public:
    explicit TF_SetPassword(QWidget *parent = nullptr);

    QLineEdit *E_Password2 = nullptr;
    void reset() override;

private:
    void E_Password1Change();
};

// "Unlock project": one masked entry; Enter confirms like OK.
class TF_EnterPassword : public TPasswordDialog
{
    Q_OBJECT
public:
    explicit TF_EnterPassword(QWidget *parent = nullptr);
};

// What the lock dialogs say about the lock, so that nobody takes it for encryption.
QString ProjectLockNotice();
