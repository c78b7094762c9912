#pragma once

#include <QDialog>

#include <functional>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeView;

// "Load project": the folders with the project files in them and, for the file picked,
// the project's notes, so that a project can be recognised before it is loaded. Ends with
// OK and FileName set, or with Cancel.
class TF_LoadProject : public QDialog
{
    Q_OBJECT
public:
    explicit TF_LoadProject(QWidget *parent = nullptr);

    QString FileName;
    QString LastDirectory;
    // Where bounds and the last folder are kept (empty: the user's settings file).
    QString SettingsFile;

    QLabel *L_Title = nullptr;
    QTreeView *VET = nullptr;
    // The path of the tree's item, to read and to type: Enter goes to a typed folder, or
    // loads a typed project file.
    QLineEdit *E_Path = nullptr;
    QFileSystemModel *Files = nullptr;
    QTextEdit *RTFEditor = nullptr;
    QPushButton *B_Load = nullptr;
    QPushButton *B_Close = nullptr;
    QRadioButton *RB_Project = nullptr;
    QRadioButton *RB_RecordsOnly = nullptr;

    bool recordsOnly() const;
    void setRecordsOnly(bool on);

    // Whether the tree lists a file: its name holds ".d4p" (any letter case) anywhere.
    static bool isProjectFileName(const QString &name);
    // Shows the notes of a project file (rich text) in the viewer.
    static std::function<void(QTextEdit *viewer, const QString &notes)> &NotesRenderer();

    // The path of the tree's current item (empty when none).
    QString selectedPath() const;
    // Selects a file or folder in the tree and scrolls it into view (again as the folders
    // above it are read, until the user picks something else); a folder is opened.
    void selectPath(const QString &path);
    // The path typed into the path field: its folder, or its project file loaded; a path
    // that is not there is said so.
    void E_PathEnter();
    // A click on an item: a project file's notes into the viewer.
    void VETClick();
    // Double click and "Load": an existing file ends the dialog with OK; a path typed into
    // the path field and not yet followed is followed first, as Enter does.
    void B_LoadClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The path in the path field, whole and absolute (empty when none is typed).
    QString typedPath() const;
    // Ends the dialog with OK and the file.
    void loadFile(const QString &path);
    void FormShow();
    void FormClose();
    void showPendingPath();
    void currentChanged();

    // The path selectPath is still bringing into view while its folders are read.
    QString m_pendingPath;
    bool m_selecting = false;
    bool m_showQueued = false;
};
