#include "workspace/editnotes.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "widgets/altletters.h"
#include "widgets/richtexteditor.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace editnotes_detail {

const QString NothingSelected = QStringLiteral("Edit Notes [nothing selected]");

// The notes text of a project, group or record.
QString *notesOf(TObject *object)
{
    if (auto *project = dynamic_cast<TProject *>(object))
        return &project->Notes;
    if (auto *group = dynamic_cast<TGroup *>(object))
        return &group->Notes;
    if (auto *record = dynamic_cast<TRecord *>(object))
        return &record->Notes;
    return nullptr;
}

} // namespace editnotes_detail

TF_EditNotes::TF_EditNotes(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("F_EditNotes"));
    setWindowTitle(QStringLiteral("Edit notes"));
    // Floating, it is a tool window of its own.
    KeepAltLettersInWindow(this);
    setMinimumSize(150, 150);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    RTFEditor = new TRichTextEditor(this);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    RTFEditor->setShowControls(true);
    setWidget(RTFEditor);
    // Until the main window docks it, it is a window of its own, never a child drawn over
    // its parent.
    setFloating(true);
    hide();
    connect(this, &QDockWidget::topLevelChanged, this,
            [this](bool floating) { Docked = !floating; });
    RTFEditor->Initialize(false);
    RTFEditor->setEnabled(false);
    // Tab goes on to the next control, as everywhere else: a note has no use for tab
    // characters, and a key that went in but never out would hold the keyboard here.
    RTFEditor->Editor->setTabChangesFocus(true);
}

TF_EditNotes::~TF_EditNotes() = default;

TF_Project *TF_EditNotes::boundWindow() const
{
    auto *window = qobject_cast<TF_Project *>(m_form.data());
    return window && window->Project() == m_project ? window : nullptr;
}

TObject *TF_EditNotes::boundObject() const
{
    if (!m_object || !boundWindow())
        return nullptr;
    // Only pointers the live tree holds are followed; the stored one is compared, never
    // used, until the tree has shown it is still there.
    TObject *found = nullptr;
    const auto matches = [this](TTreeNode *node) {
        return node->serial == m_serial &&
               (GetNodeObject(node) == m_object || node->ownedObject() == m_object);
    };
    TTreeNode *root = m_project->Tree().root();
    if (matches(root)) {
        found = m_project;
    } else {
        m_project->Tree().forEachNode([&](TTreeNode *node) {
            if (!matches(node))
                return true;
            found = GetNodeObject(node) == m_object ? GetNodeObject(node) : node->ownedObject();
            return false;
        });
    }
    return found;
}

bool TF_EditNotes::isBoundTo(const TProject *project) const
{
    return project && m_object && m_project == project;
}

QString TF_EditNotes::captionOf(const TObject *object) const
{
    QString name;
    // A project by its own name, whatever its window and tree show (they may show the file).
    if (const auto *project = dynamic_cast<const TProject *>(object))
        name = project->Name;
    else if (const auto *group = dynamic_cast<const TGroup *>(object))
        name = group->Name;
    else if (const auto *record = dynamic_cast<const TRecord *>(object))
        name = record->Keycode;
    return QStringLiteral("Edit Notes [%1]").arg(name);
}

void TF_EditNotes::refreshCaption()
{
    if (const TObject *object = boundObject())
        setWindowTitle(captionOf(object));
}

void TF_EditNotes::watchNames()
{
    disconnect(m_nameWatch);
    // The window's title follows its project's name and file name.
    if (TF_Project *window = boundWindow())
        m_nameWatch = connect(window, &QWidget::windowTitleChanged, this,
                              &TF_EditNotes::refreshCaption);
}

void TF_EditNotes::EditObject(TF_Project *window)
{
    TProject *project = window ? window->Project() : nullptr;
    EditObject(project, project ? project->Tree().root() : nullptr);
}

void TF_EditNotes::EditObject(TProject *project, TTreeNode *node)
{
    using editnotes_detail::NothingSelected;
    TObject *target = project && node ? GetNodeObject(node) : nullptr;
    // Only what a project window holds can be followed.
    QObject *form = project ? project->Form.data() : nullptr;
    if (!form || !editnotes_detail::notesOf(target))
        target = nullptr;
    // The object bound already stays bound as it is, with the text being edited.
    if (target && project == m_project && target == boundObject()) {
        commitNotes();
        setWindowTitle(captionOf(target));
        return;
    }
    // What was edited goes back first. An object that has gone meanwhile leaves the editor
    // empty; the new object is bound all the same.
    if (m_object) {
        if (!boundObject())
            showNothing();
        else
            commitNotes();
    }
    unbind();
    RTFEditor->setEnabled(target != nullptr);
    setWindowTitle(NothingSelected);
    RTFEditor->SetContent(QString());
    if (!target)
        return;
    m_form = form;
    m_project = project;
    m_serial = node->serial;
    m_object = target;
    UpdateNotes();
    setWindowTitle(captionOf(target));
    RTFEditor->setEnabled(true);
    watchNames();
}

void TF_EditNotes::selectionChanged(TProject *project, TTreeNode *single)
{
    if (single)
        EditObject(project, single);
    else if (isBoundTo(project) || !m_object)
        EditObject(nullptr, nullptr);
}

void TF_EditNotes::projectActivated(TF_Project *window)
{
    // The same window again (the main window comes back to the front): nothing changes.
    if (!window || window == m_activated.data())
        return;
    m_activated = window;
    TProject *project = window->Project();
    if (isBoundTo(project))
        return;
    const QList<TTreeNode *> selected =
        window->RecMan ? window->RecMan->selectedNodes() : QList<TTreeNode *>();
    if (selected.size() == 1)
        EditObject(project, selected.first());
    else
        EditObject(window);
}

void TF_EditNotes::UpdateNotes()
{
    TObject *object = boundObject();
    if (!object) {
        if (m_object) {
            unbind();
            showNothing();
        }
        return;
    }
    RTFEditor->SetContent(*editnotes_detail::notesOf(object));
}

void TF_EditNotes::notesStored(const TObject *object)
{
    TObject *bound = boundObject();
    if (!object || bound != object)
        return;
    // The other window may have renamed it too.
    setWindowTitle(captionOf(bound));
    // Notes the other window left as they were: what is shown (and typed) here stays.
    if (*editnotes_detail::notesOf(bound) == RTFEditor->loadedContent())
        return;
    UpdateNotes();
}

void TF_EditNotes::handOverNotesOf(const TObject *object)
{
    TF_EditNotes *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"));
    if (notes && object && notes->boundObject() == object)
        notes->commitNotes();
}

void TF_EditNotes::notesStoredBy(const TObject *object)
{
    if (TF_EditNotes *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes")))
        notes->notesStored(object);
}

void TF_EditNotes::commitNotes()
{
    if (!RTFEditor->isModified())
        return;
    TObject *object = boundObject();
    if (!object)
        return;
    const QString text = RTFEditor->GetContent();
    *editnotes_detail::notesOf(object) = text;
    RTFEditor->markUnchanged(text);
    if (TF_Project *window = boundWindow())
        window->projectChanged();
}

void TF_EditNotes::checkBinding()
{
    if (m_object && !boundObject()) {
        unbind();
        showNothing();
    }
}

void TF_EditNotes::forgetProject(const TProject *project)
{
    if (!project || m_project != project)
        return;
    unbind();
    showNothing();
}

void TF_EditNotes::unbind()
{
    disconnect(m_nameWatch);
    m_form = nullptr;
    m_project = nullptr;
    m_serial = 0;
    m_object = nullptr;
}

void TF_EditNotes::showNothing()
{
    setWindowTitle(editnotes_detail::NothingSelected);
    RTFEditor->SetContent(QString());
    RTFEditor->setEnabled(false);
}

void TF_EditNotes::setDocked(bool docked)
{
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    // The bounds the editor passes through meanwhile are not where it floats.
    const QRect bounds = m_floatingBounds;
    m_docking = true;
    if (docked && main) {
        main->addDockWidget(Qt::BottomDockWidgetArea, this);
        setFloating(false);
        Docked = true;
    } else {
        if (!isFloating())
            setFloating(true);
        PlaceWindow(this, bounds);
        Docked = false;
    }
    m_floatingBounds = bounds;
    m_docking = false;
}

bool TF_EditNotes::takeKeyboard()
{
    QTextEdit *text = RTFEditor->Editor;
    if (!isVisible() || !text->isEnabled())
        return false;
    text->window()->activateWindow();
    text->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool TF_EditNotes::takeTabFrom(bool forward)
{
    if (!isVisible() || isFloating())
        return false;
    return FocusFirstTabStop(this, forward);
}

bool TF_EditNotes::focusNextPrevChild(bool next)
{
    // Docked, the round of Tab goes on from here to the project window in front.
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    auto *area = main ? qobject_cast<QMdiArea *>(main->centralWidget()) : nullptr;
    if (!isFloating() && area && TabLeaves(this, next) &&
        FocusFirstTabStop(area->activeSubWindow(), next))
        return true;
    return QDockWidget::focusNextPrevChild(next);
}

void TF_EditNotes::applySettings()
{
    const TGlobalSettings &s = Globals().Settings;
    m_floatingBounds = QRect(s.EditNotesX1, s.EditNotesY1, std::max(150, s.EditNotesX2),
                             std::max(150, s.EditNotesY2));
    const QString font =
        s.EditNotesFontName.isEmpty() ? Globals().DefaultFontName : s.EditNotesFontName;
    RTFEditor->SelectFont(font, s.clampedEditNotesFontSize(),
                          wincolor::toQColor(s.EditNotesFontColor));
    setDocked(s.EditNotesVisible && s.EditNotesDocked);
    setVisible(s.EditNotesVisible);
}

void TF_EditNotes::storeSettings()
{
    TGlobalSettings &s = Globals().Settings;
    s.EditNotesX1 = m_floatingBounds.x();
    s.EditNotesY1 = m_floatingBounds.y();
    s.EditNotesX2 = m_floatingBounds.width();
    s.EditNotesY2 = m_floatingBounds.height();
    s.EditNotesVisible = isVisible();
    s.EditNotesDocked = Docked;
    s.EditNotesFontName = RTFEditor->FontName;
    s.EditNotesFontSize = RTFEditor->FontSize;
    s.EditNotesFontColor = wincolor::fromQColor(RTFEditor->FontColor);
}

void TF_EditNotes::rememberBounds()
{
    if (isFloating() && isVisible() && !m_docking)
        m_floatingBounds = WindowBounds(this);
}

void TF_EditNotes::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (!m_shareGiven && !event->spontaneous() && !isFloating())
        // Once the main window has laid out its docks.
        QTimer::singleShot(0, this, &TF_EditNotes::giveGraphTheLargerShare);
}

void TF_EditNotes::giveGraphTheLargerShare()
{
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    if (m_shareGiven || !main || isFloating() || !isVisible())
        return;
    m_shareGiven = true;
    // A quarter of the main window's height: the graphs above keep the larger part.
    const int height = std::max(minimumHeight(), main->height() / 4);
    if (this->height() > height)
        main->resizeDocks({this}, {height}, Qt::Vertical);
}

void TF_EditNotes::closeEvent(QCloseEvent *event)
{
    if (!isFloating())
        setDocked(false);
    QDockWidget::closeEvent(event);
}

void TF_EditNotes::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    rememberBounds();
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    if (!main || m_cutting)
        return;
    // Never higher than the main window leaves room for, docked or floating.
    const int limit = main->height() - 100;
    if (limit < minimumHeight() || height() <= limit)
        return;
    m_cutting = true;
    if (isFloating())
        resize(width(), limit);
    else
        main->resizeDocks({this}, {limit}, Qt::Vertical);
    m_cutting = false;
}

void TF_EditNotes::moveEvent(QMoveEvent *event)
{
    QDockWidget::moveEvent(event);
    rememberBounds();
}
