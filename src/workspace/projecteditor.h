#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class IProjectWindow;
class QLineEdit;
class QPushButton;
class QToolButton;
class TF_EnterPassword;
class TF_SetPassword;
class TRecordNotesPage;

// "Edit project": the name, file name, creator and notes of one project, and its lock.
// Each project window keeps one, hidden until asked for.
class TF_EditProject : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EditProject(IProjectWindow *projectWindow, QWidget *parent = nullptr);
    ~TF_EditProject() override;

    IProjectWindow *PF = nullptr;

    QLineEdit *E_ProjectName = nullptr;
    QLineEdit *E_Filename = nullptr;
    QPushButton *BB_SaveAs = nullptr;
    QLineEdit *E_CreatedBy = nullptr;
    QToolButton *SB_Lock = nullptr;
    TRecordNotesPage *RTFEditor = nullptr;
    QPushButton *BB_Ok = nullptr;

    void FormShow();
    void BB_OkClick();
    void BB_SaveAsClick();
    void SB_LockClick();

    // The main window's "Save project as..." for this editor's project (set by the shell).
    static std::function<void(IProjectWindow *)> &SaveProjectAs();
    // Runs a password dialog modally; tests answer it here.
    std::function<int(QDialog *)> ExecDialog;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TF_SetPassword *setPasswordDialog();
    TF_EnterPassword *enterPasswordDialog();
    std::unique_ptr<TF_SetPassword> m_ownSetPassword;
    std::unique_ptr<TF_EnterPassword> m_ownEnterPassword;
};
