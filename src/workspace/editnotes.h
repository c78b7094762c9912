#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QRect>

#include <cstdint>

class TF_Project;
class TObject;
class TProject;
class TRichTextEditor;
class TTreeNode;

// The program's one notes editor ("Edit notes"): it shows the rich-text notes of the
// project, group or record the user works on and writes what was edited back into it when
// it is bound to another object. It never holds a bare pointer that could outlive its
// object: it keeps the project window by QPointer and a group or record by the serial of
// its tree node, and looks them up again each time; an object that has gone simply is no
// longer bound. It docks into the main window's bottom area or floats.
class TF_EditNotes : public QDockWidget
{
    Q_OBJECT
public:
    explicit TF_EditNotes(QWidget *parent = nullptr);
    ~TF_EditNotes() override;

    TRichTextEditor *RTFEditor = nullptr;
    // True while the editor is docked into the main window.
    bool Docked = false;

    // Binds the editor to a project window's project, or to the object of a node of that
    // project's tree (the project node stands for the project); null binds nothing. The
    // notes edited so far go back into the object bound before.
    void EditObject(TF_Project *window);
    void EditObject(TProject *project, TTreeNode *node);
    // The record manager's selection of a project changed: its single selected node is
    // bound, and with none (or several) the editor lets go of that project's objects.
    void selectionChanged(TProject *project, TTreeNode *single);
    // A project window became the active one: when the editor is bound to something
    // outside it, it follows that window's single selected node (its project without one),
    // as a selection there does, so that typing never lands in the window left behind.
    void projectActivated(TF_Project *window);
    // Shows the bound object's notes again.
    void UpdateNotes();
    // Another window stored notes into the object: shown anew when it is the bound one and
    // they differ from what the editor started from (what is typed here on notes the other
    // window left alone stays).
    void notesStored(const TObject *object);
    // Writes edited notes into the bound object and keeps the binding (before a project is
    // saved or closed); a note nobody edited is left exactly as it is.
    void commitNotes();
    // The bound object, looked up anew; null when nothing is bound or it has gone.
    TObject *boundObject() const;
    bool isBoundTo(const TProject *project) const;
    // After the tree changed: an object that has left its project lets the editor go.
    void checkBinding();
    // For the editors with notes of their own (project, group): the program's notes editor,
    // when it is bound to the object, hands over what was typed into it before such an
    // editor loads the notes, and shows what the editor stored afterwards, so that its
    // next keystroke never writes the old text back.
    static void handOverNotesOf(const TObject *object);
    static void notesStoredBy(const TObject *object);
    // The project is being freed: it is forgotten without writing into it.
    void forgetProject(const TProject *project);

    // Docks the editor into its main window's bottom area, or floats it at its bounds.
    void setDocked(bool docked);
    // Gives the text the keyboard (when something is bound to edit); false when it cannot.
    bool takeKeyboard();
    // Tab or Shift+Tab from the end of a project window's controls: the docked editor takes
    // the keyboard; false when it is not docked and shown or has nothing to edit.
    bool takeTabFrom(bool forward);
    // Bounds, visibility, docking and typing font from the global settings, and back.
    void applySettings();
    void storeSettings();

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void unbind();
    // Keeps the bounds of the floating editor for the settings.
    void rememberBounds();
    void showNothing();
    TF_Project *boundWindow() const;
    QString captionOf(const TObject *object) const;
    // The caption names the bound object as it is called now.
    void refreshCaption();
    // Follows the name of the bound project when it is renamed (its window's title changes).
    void watchNames();

    QPointer<QObject> m_form; // the project window of the bound project
    QPointer<QObject> m_activated; // the project window last made the active one
    QMetaObject::Connection m_nameWatch;
    TProject *m_project = nullptr;
    std::uint64_t m_serial = 0; // the bound object's tree node
    const TObject *m_object = nullptr;
    QRect m_floatingBounds{100, 100, 600, 250};
    bool m_cutting = false;
    bool m_docking = false;
    // The first time it shows docked it takes the smaller share of the window's height.
    bool m_shareGiven = false;
    void giveGraphTheLargerShare();
};
