/*
 * Shows and edits the name, creator, notes and lock of the project that its project window holds.
 * FormShow fills the fields from that project each time the dialog is shown, and BB_OkClick writes
 * the name, creator and notes back before calling projectChanged. The file name changes only
 * through the shared SaveProjectAs hook. The lock button runs a set-password or enter-password
 * dialog through ExecDialog and changes the project's Locked flag and Password from the answer.
 */
#include "workspace/projecteditor.h"

#include "base/questions.h"
#include "model/project.h"
#include "model/projectlock.h"
#include "model/windowinterfaces.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"
#include "workspace/passworddialogs.h"
#include "workspace/recordnotespage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_EditProject::TF_EditProject(IProjectWindow *projectWindow, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), PF(projectWindow)
{
    setObjectName(QStringLiteral("F_EditProject"));
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Edit project"));
    setMinimumSize(600, 350);
    E_ProjectName = new QLineEdit(this);
    E_ProjectName->setObjectName(QStringLiteral("E_ProjectName"));
    E_Filename = new QLineEdit(this);
    E_Filename->setObjectName(QStringLiteral("E_Filename"));
    E_Filename->setReadOnly(true);
    BB_SaveAs = new QPushButton(QStringLiteral("&Save as"), this);
    BB_SaveAs->setObjectName(QStringLiteral("BB_SaveAs"));
    E_CreatedBy = new QLineEdit(this);
    E_CreatedBy->setObjectName(QStringLiteral("E_CreatedBy"));
    SB_Lock = new QToolButton(this);
    SB_Lock->setObjectName(QStringLiteral("SB_Lock"));
    SB_Lock->setCheckable(true);
    SB_Lock->setText(QStringLiteral("&Lock"));
    SB_Lock->setIcon(QIcon::fromTheme(QStringLiteral("object-locked")));
    SB_Lock->setToolTip(ProjectLockNotice());
    RTFEditor = new TRecordNotesPage(this);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    BB_Ok = new QPushButton(QStringLiteral("&Ok"), this);
    BB_Ok->setObjectName(QStringLiteral("BB_Ok"));
    BB_Ok->setDefault(true);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(E_Filename, 1);
    fileRow->addWidget(BB_SaveAs);
    auto *creatorRow = new QHBoxLayout;
    creatorRow->addWidget(E_CreatedBy, 1);
    creatorRow->addWidget(SB_Lock);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Project name"), E_ProjectName);
    form->addRow(QStringLiteral("&Filename"), fileRow);
    form->addRow(QStringLiteral("&Created by"), creatorRow);
    // A row of several controls: its caption leads to the first of them.
    static_cast<QLabel *>(form->itemAt(1, QFormLayout::LabelRole)->widget())->setBuddy(E_Filename);
    static_cast<QLabel *>(form->itemAt(2, QFormLayout::LabelRole)->widget())
        ->setBuddy(E_CreatedBy);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Project notes"), this));
    layout->addWidget(RTFEditor, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BB_Ok);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(BB_Ok, &QPushButton::clicked, this, &TF_EditProject::BB_OkClick);
    connect(BB_SaveAs, &QPushButton::clicked, this, &TF_EditProject::BB_SaveAsClick);
    connect(SB_Lock, &QToolButton::clicked, this, &TF_EditProject::SB_LockClick);
    // The default runner prepares the dialog and runs it modally; whatever replaces it answers
    // both password dialogs, and its result is compared with QDialog::Accepted.
    ExecDialog = [](QDialog *dialog) {
        PrepareDialog(dialog);
        return dialog->exec();
    };
}

TF_EditProject::~TF_EditProject() = default;

// A function-local static, so every editor shares one hook. While it is empty, "Save as" only
// rereads the file name.
std::function<void(IProjectWindow *)> &TF_EditProject::SaveProjectAs()
{
    static std::function<void(IProjectWindow *)> saveAs;
    return saveAs;
}

void TF_EditProject::showEvent(QShowEvent *event)
{
    // Filling comes before the base class shows the window, so every showing starts from the
    // project's current values and drops unconfirmed edits from an earlier showing.
    FormShow();
    QDialog::showEvent(event);
}

void TF_EditProject::keyPressEvent(QKeyEvent *event)
{
    // "Ok" is the window's Cancel button as well: Escape closes it as "Ok" does, keeping
    // what was typed. (The title bar's close button still leaves the project as it was.)
    if (event->matches(QKeySequence::Cancel)) {
        BB_Ok->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_EditProject::FormShow()
{
    const TProject *project = PF ? PF->Project() : nullptr;
    // With no project window or no project, the fields keep whatever they last showed.
    if (!project)
        return;
    E_ProjectName->setText(project->Name);
    E_Filename->setText(project->Filename);
    E_CreatedBy->setText(project->Creator);
    // A locked project cannot be saved under another name from here.
    BB_SaveAs->setEnabled(!project->Locked);
    SB_Lock->setChecked(project->Locked);
    TF_EditNotes::handOverNotesOf(project);
    RTFEditor->load(project->Notes);
}

void TF_EditProject::BB_OkClick()
{
    if (TProject *project = PF ? PF->Project() : nullptr) {
        project->Name = E_ProjectName->text();
        project->Creator = E_CreatedBy->text();
        // When the notes page gives no value, the project's notes stay as they were.
        if (const std::optional<QString> notes = RTFEditor->notes())
            project->Notes = *notes;
        TF_EditNotes::notesStoredBy(project);
        PF->projectChanged();
    }
    // The dialog closes as accepted even when there was no project to write to.
    accept();
}

void TF_EditProject::BB_SaveAsClick()
{
    if (!PF)
        return;
    if (const auto &saveAs = SaveProjectAs())
        saveAs(PF);
    // The field is reread whether or not the hook saved anything.
    E_Filename->setText(PF->Project()->Filename);
}

TF_SetPassword *TF_EditProject::setPasswordDialog()
{
    // The dialog name, this editor and its own holder go to SharedWindowOrOwn, which returns the
    // dialog to run.
    return SharedWindowOrOwn<TF_SetPassword>(QStringLiteral("F_SetPassword"), this,
                                             m_ownSetPassword);
}

TF_EnterPassword *TF_EditProject::enterPasswordDialog()
{
    return SharedWindowOrOwn<TF_EnterPassword>(QStringLiteral("F_EnterPassword"), this,
                                               m_ownEnterPassword);
}

void TF_EditProject::SB_LockClick()
{
    TProject *project = PF ? PF->Project() : nullptr;
    if (!project)
        return;
    const TDialogCaller caller(this);
    // An unlocked project gets a password. It becomes locked only if the dialog is accepted with
    // its Ok button enabled and Password.set reports success. The typed text is wiped after use,
    // and the dialog is reset both before and after it runs.
    if (!project->Locked) {
        TF_SetPassword *dialog = setPasswordDialog();
        dialog->reset();
        if (ExecDialog(dialog) == QDialog::Accepted && dialog->B_Ok->isEnabled()) {
            QString password = dialog->takePassword();
            project->Locked = project->Password.set(password);
            WipeText(password);
        }
        dialog->reset();
    } else {
        // A locked project opens only with the matching password, which also clears the stored
        // one. A wrong one shows an error and keeps the lock. Cancelling changes nothing.
        TF_EnterPassword *dialog = enterPasswordDialog();
        dialog->reset();
        if (ExecDialog(dialog) == QDialog::Accepted) {
            QString password = dialog->takePassword();
            const bool right = project->Password.matches(password);
            WipeText(password);
            if (right) {
                project->Locked = false;
                project->Password.clear();
            } else {
                Questions().error(QStringLiteral("The password is not correct!"));
            }
        }
        dialog->reset();
    }
    // A checkable button toggles itself when clicked, so it is set back to the project's actual
    // state. A cancelled or refused dialog therefore leaves it unchanged.
    SB_Lock->setChecked(project->Locked);
}
