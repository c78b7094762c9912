/*
 * Builds the two project-lock password dialogs on a shared base. The base constructor lays out the
 * lock notice, a form of masked entries, the "Display text" box and OK/Cancel. Subclasses add
 * entries through addPasswordEntry, which records each one in m_entries so that unmasking, reset
 * and takePassword reach them all. Every showing calls the virtual reset before the dialog
 * appears, and the caller reads the result with takePassword, which empties every entry.
 * TF_SetPassword enables OK from its two entries, while TF_EnterPassword accepts on Return.
 */
#include "workspace/passworddialogs.h"

#include "model/projectlock.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString ProjectLockNotice()
{
    return QStringLiteral("The lock guards the editing of this project in this session only. "
                          "It does not encrypt the project file and is not saved with it.");
}

TPasswordDialog::TPasswordDialog(const char *name, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    auto *notice = new QLabel(ProjectLockNotice(), this);
    notice->setObjectName(QStringLiteral("L_LockNotice"));
    notice->setWordWrap(true);
    // The form must exist before the first entry, because addPasswordEntry puts each new entry
    // into it.
    m_form = new QFormLayout;
    E_Password1 = addPasswordEntry("E_Password1", QStringLiteral("Enter password"));
    CB_ClearText = new QCheckBox(QStringLiteral("Display text"), this);
    CB_ClearText->setObjectName(QStringLiteral("CB_ClearText"));
    auto *buttons = new QDialogButtonBox(this);
    B_Ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    B_Cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    // OK accepts only while enabled, so TF_SetPassword's rule that OK is unusable until both
    // entries match holds for the button box too.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (B_Ok->isEnabled())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The list is read at toggle time, so entries a subclass adds later are switched as well.
    connect(CB_ClearText, &QCheckBox::toggled, this, [this](bool clear) {
        for (QLineEdit *entry : std::as_const(m_entries))
            entry->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addLayout(m_form);
    layout->addWidget(CB_ClearText);
    layout->addWidget(buttons);
}

QLineEdit *TPasswordDialog::addPasswordEntry(const char *name, const QString &label)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    // Masked with a bullet, whatever the style's own mask character.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 8226"));
    m_form->addRow(label, edit);
    // A second entry is added after the dialog's other controls: Tab goes from one entry
    // to the next all the same.
    if (!m_entries.isEmpty())
        QWidget::setTabOrder(m_entries.last(), edit);
    m_entries.append(edit);
    return edit;
}

void TPasswordDialog::showEvent(QShowEvent *event)
{
    // reset is virtual, so for TF_SetPassword it also disables OK, and a reopened dialog starts
    // empty, masked and without a usable OK.
    reset();
    QDialog::showEvent(event);
    E_Password1->setFocus();
}

void TPasswordDialog::reset()
{
    CB_ClearText->setChecked(false);
    for (QLineEdit *entry : std::as_const(m_entries)) {
        entry->setEchoMode(QLineEdit::Password);
        entry->clear();
    }
}

QString TPasswordDialog::takePassword()
{
    // The first entry's text is copied before the loop, so it survives the emptying. Each entry's
    // text, the confirmation included, is then taken into a local, the entry is cleared and the
    // local is passed to WipeText.
    QString password = E_Password1->text();
    for (QLineEdit *entry : std::as_const(m_entries)) {
        QString shown = entry->text();
        entry->clear();
        WipeText(shown);
    }
    return password;
}

TF_SetPassword::TF_SetPassword(QWidget *parent)
    : TPasswordDialog("F_SetPassword", QStringLiteral("Lock project"), parent)
{
    E_Password2 = addPasswordEntry("E_Password2", QStringLiteral("Confirm password"));
    connect(E_Password1, &QLineEdit::textChanged, this, &TF_SetPassword::E_Password1Change);
    connect(E_Password2, &QLineEdit::textChanged, this, &TF_SetPassword::E_Password1Change);
    // Inside this constructor reset resolves to TF_SetPassword::reset, so OK starts disabled.
    reset();
}

void TF_SetPassword::reset()
{
    TPasswordDialog::reset();
    B_Ok->setEnabled(false);
}

void TF_SetPassword::E_Password1Change()
{
    // For example, "abc" and "abc" enable OK, while "abc" and "ab" or two empty entries disable
    // it.
    B_Ok->setEnabled(!E_Password1->text().isEmpty() &&
                     E_Password1->text() == E_Password2->text());
}

TF_EnterPassword::TF_EnterPassword(QWidget *parent)
    : TPasswordDialog("F_EnterPassword", QStringLiteral("Unlock project"), parent)
{
    // Enter in the entry confirms like OK.
    connect(E_Password1, &QLineEdit::returnPressed, this, &QDialog::accept);
    reset();
}
