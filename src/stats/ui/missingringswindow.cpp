/*
 * The missing-ring editor window builds its controls and, each time it is shown, lists the records
 * selected in the project's record tree. It runs every Apply and Undo through a
 * TMissingRingSession that is made fresh at each showing. The project window is held both as a raw
 * pointer and as a QPointer to its QObject, so project() returns null once that window is
 * destroyed, and the editor then closes without asking. Every change goes through afterChange,
 * which refreshes the project and, when needed, the group-means window. Closing settles the steps
 * first: with more than one step the user chooses whether the intermediary versions stay, and
 * Cancel keeps the window open.
 */
#include "stats/ui/missingringswindow.h"

#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/recordnoderows.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "model/windowinterfaces.h"
#include "stats/meanrefresh.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistlook.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The size the window opens at, also passed to ReadWindowBounds in FormShow along with the
// stored-bounds key.
constexpr int MissingRingsDesignWidth = 420;
constexpr int MissingRingsDesignHeight = 380;

} // namespace

// A tool window that stays on top; with CustomizeWindowHint and only the title hint, the frame
// shows a title but no close button.
TF_MissingRings::TF_MissingRings(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("F_MissingRings"));
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Edit ring width data"));
    resize(MissingRingsDesignWidth, MissingRingsDesignHeight);

    L_Title = new QLabel(QStringLiteral("Add/remove rings (ALT+Click Graph to select position)"));
    L_Title->setObjectName(QStringLiteral("L_Title"));
    QFont bold = L_Title->font();
    bold.setBold(true);
    L_Title->setFont(bold);
    auto *note = new QLabel(QStringLiteral(
        "This will automatically create version copies. Original data is NOT affected!"));
    note->setWordWrap(true);

    FE_EditPos = new QSpinBox;
    FE_EditPos->setObjectName(QStringLiteral("FE_EditPos"));
    // The position is a year, so the range reaches far into negative years as well.
    FE_EditPos->setRange(-9999999, 9999999);
    // Any change of the position, typed or made through setEditYear, sets the cursor, enables
    // Apply and redraws the project window so its graphs show the new edit year.
    connect(FE_EditPos, &QSpinBox::valueChanged, this, [this] {
        CursorSet = true;
        updateButtons();
        if (IProjectWindow *pf = project())
            pf->Draw();
    });
    RB_AddRing = new QRadioButton(QStringLiteral("Add &missing ring"));
    RB_AddRing->setObjectName(QStringLiteral("RB_AddRing"));
    RB_RemoveRing = new QRadioButton(QStringLiteral("&Remove ring"));
    RB_RemoveRing->setObjectName(QStringLiteral("RB_RemoveRing"));
    // Opens set to adding a ring and keeping the end year.
    RB_AddRing->setChecked(true);
    auto *kind = new QButtonGroup(this);
    kind->addButton(RB_AddRing);
    kind->addButton(RB_RemoveRing);
    RB_KeepStart = new QRadioButton(QStringLiteral("&Start year"));
    RB_KeepStart->setObjectName(QStringLiteral("RB_KeepStart"));
    RB_KeepEnd = new QRadioButton(QStringLiteral("&End year"));
    RB_KeepEnd->setObjectName(QStringLiteral("RB_KeepEnd"));
    RB_KeepEnd->setChecked(true);
    auto *keep = new QButtonGroup(this);
    keep->addButton(RB_KeepStart);
    keep->addButton(RB_KeepEnd);
    auto *keepBox = new QGroupBox(QStringLiteral("Date: Keep"));
    auto *keepLayout = new QVBoxLayout(keepBox);
    keepLayout->addWidget(RB_KeepStart);
    keepLayout->addWidget(RB_KeepEnd);

    // The model asks for its column context each time it needs one, so without a project window it
    // gets a null project, tree and group.
    m_model = new TRecordNodeRowsModel(this);
    m_model->setContextSource([this] {
        IProjectWindow *pf = project();
        return TRecordColumnContext::fromSettings(pf ? pf->Project() : nullptr,
                                                  pf ? &pf->Project()->Tree() : nullptr,
                                                  pf ? pf->currentGroup() : nullptr);
    });
    VST_Records = new QTreeView;
    VST_Records->setObjectName(QStringLiteral("VST_Records"));
    VST_Records->setModel(m_model);
    VST_Records->setRootIsDecorated(false);
    VST_Records->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_Records->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_Records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The record tree's font, so that the columns copied from it at every showing fit.
    KeepRecordListLook(VST_Records, RecordListLook::FontAndColors);
    VST_Records->header()->setStretchLastSection(false);
    // Of all record columns, only object, start, date and length stay visible.
    for (int c = 0; c < RecordColumn::Count; ++c)
        VST_Records->setColumnHidden(c, c != RecordColumn::Object && c != RecordColumn::Start &&
                                            c != RecordColumn::Date && c != RecordColumn::Length);
    VST_Records->header()->setSectionsClickable(true);
    // One shared order flips on every header click, whichever column is clicked: it starts
    // Ascending, so the very first click sorts Descending.
    connect(VST_Records->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_model->sortRows(column, m_sortOrder);
    });
    // Selecting rows here selects the same records in the project's record tree (mirrorSelection).
    connect(VST_Records->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_MissingRings::mirrorSelection);

    B_Apply = new QPushButton(QStringLiteral("&Apply"));
    B_Apply->setObjectName(QStringLiteral("B_Apply"));
    B_Undo = new QPushButton(QStringLiteral("&Undo (0)"));
    B_Undo->setObjectName(QStringLiteral("B_Undo"));
    B_Close = new QPushButton(QStringLiteral("&Close"));
    B_Close->setObjectName(QStringLiteral("B_Close"));
    connect(B_Apply, &QPushButton::clicked, this, &TF_MissingRings::Apply);
    connect(B_Undo, &QPushButton::clicked, this, &TF_MissingRings::Undo);
    connect(B_Close, &QPushButton::clicked, this, [this] { CloseEditor(); });

    auto *position = new QHBoxLayout;
    auto *atPosition = new QLabel(QStringLiteral("At &position"));
    atPosition->setBuddy(FE_EditPos);
    position->addWidget(atPosition);
    position->addWidget(FE_EditPos);
    position->addWidget(new QLabel(QStringLiteral("in all selected records.")));
    position->addStretch(1);
    auto *options = new QHBoxLayout;
    auto *kindLayout = new QVBoxLayout;
    kindLayout->addWidget(RB_AddRing);
    kindLayout->addWidget(RB_RemoveRing);
    options->addLayout(kindLayout);
    options->addWidget(keepBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_Apply);
    buttons->addWidget(B_Undo);
    buttons->addStretch(1);
    buttons->addWidget(B_Close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_Title);
    layout->addWidget(note);
    layout->addLayout(position);
    layout->addLayout(options);
    layout->addWidget(new QLabel(QStringLiteral("Selected records")));
    layout->addWidget(VST_Records, 1);
    layout->addLayout(buttons);
    // Apply starts disabled because CursorSet is false until a position is set.
    updateButtons();
}

TF_MissingRings::~TF_MissingRings() = default;

void TF_MissingRings::setProject(IProjectWindow *project)
{
    // Drops every connection from the previous project window, so that window's destruction no
    // longer reaches this editor.
    if (m_pfObject)
        disconnect(m_pfObject, nullptr, this, nullptr);
    m_pf = project;
    // The cast gives null when the project window is not a QObject; project() then always returns
    // null.
    m_pfObject = dynamic_cast<QObject *>(project);
    if (m_pfObject)
        connect(m_pfObject, &QObject::destroyed, this, [this] {
            m_model->clear();
            m_pf = nullptr;
            if (isVisible()) {
                m_closingSilently = true;
                close();
                m_closingSilently = false;
            }
        });
    // Rebinds the rows model to the new project's tree model, or to none when there is no project
    // or record manager.
    connectTree();
}

IProjectWindow *TF_MissingRings::project() const
{
    // Both must be set: m_pfObject is a QPointer that turns null when the QObject is destroyed, so
    // a dangling m_pf is never handed out.
    return m_pf && m_pfObject ? m_pf : nullptr;
}

bool TF_MissingRings::shownFor(const IProjectWindow *project) const
{
    return isVisible() && project && this->project() == project;
}

void TF_MissingRings::connectTree()
{
    IProjectWindow *pf = project();
    m_model->followTree(pf && pf->recordManager() ? pf->recordManager()->treeModel() : nullptr,
                        [this]() -> const TRecordTree * {
                            IProjectWindow *p = project();
                            return p ? &p->Project()->Tree() : nullptr;
                        });
}

// CursorSet is set here as well because valueChanged does not fire when the year equals the
// current value.
void TF_MissingRings::setEditYear(int shownYear)
{
    FE_EditPos->setValue(shownYear);
    CursorSet = true;
    updateButtons();
}

int TF_MissingRings::editYear() const
{
    return FE_EditPos->value();
}

QList<TRecord *> TF_MissingRings::listedRecords() const
{
    IProjectWindow *pf = project();
    return pf ? m_model->liveRecords(pf->Project()->Tree()) : QList<TRecord *>();
}

void TF_MissingRings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only shows requested by the program start a new session; spontaneous shows from the window
    // system keep the current session and list.
    if (!event->spontaneous())
        FormShow();
}

void TF_MissingRings::FormShow()
{
    // A new GUID and session at every showing, so steps from an earlier showing cannot be undone
    // here.
    m_guid = NewGUIDString();
    m_session = std::make_unique<TMissingRingSession>(m_guid);
    TExtRegistry store;
    ReadWindowBounds(this, store, QStringLiteral("EditMissingRings"),
                     QSize(MissingRingsDesignWidth, MissingRingsDesignHeight));
    RecordsChanged = false;
    CursorSet = false;
    QList<const TTreeNode *> rows;
    if (IProjectWindow *pf = project()) {
        // Collects the selected tree nodes whose object is a record, in the tree's walk order.
        pf->Project()->Tree().forEachNode([&rows](TTreeNode *n) {
            if (n->selected && GetNodeObjectAs<TRecord>(n))
                rows.append(n);
            return true;
        });
    }
    m_model->setRows(rows);
    CopyTreeColumns(project(), VST_Records);
    updateButtons();
}

void TF_MissingRings::updateButtons()
{
    // The step count of the session, e.g. "&Undo (2)" after two applies; zero when there is no
    // session.
    const int steps = ApplyButtonClickCount();
    B_Undo->setText(QStringLiteral("&Undo (%1)").arg(steps));
    B_Undo->setEnabled(steps > 0);
    B_Apply->setEnabled(CursorSet);
}

void TF_MissingRings::mirrorSelection()
{
    IProjectWindow *pf = project();
    if (!pf || !pf->recordManager())
        return;
    // Only the first record found passes true for both flags of SelectNodeByRecord; rows without a
    // record are skipped and do not use up the first call.
    bool first = true;
    for (const QModelIndex &index : VST_Records->selectionModel()->selectedRows()) {
        if (TRecord *record = m_model->recordAt(index.row())) {
            pf->recordManager()->SelectNodeByRecord(record, first, first);
            first = false;
        }
    }
}

void TF_MissingRings::Apply()
{
    IProjectWindow *pf = project();
    // Requires a project, a set position and a live session; the session is reset on close.
    if (!pf || !CursorSet || !m_session)
        return;
    // "Undo" of the main window takes back the whole session.
    if (!RecordsChanged)
        pf->keepUndo();
    // Adds or removes a ring, depending on RB_AddRing, at the position in every listed record,
    // keeping the start year when RB_KeepStart is checked and the end year otherwise.
    m_session->apply(listedRecords(), FE_EditPos->value(), RB_AddRing->isChecked(),
                     RB_KeepStart->isChecked(), Globals().Settings.UseYearZero);
    // RecordsChanged stays true until the next showing, so keepUndo runs only before the first
    // Apply of each showing.
    RecordsChanged = true;
    updateButtons();
    afterChange();
}

void TF_MissingRings::Undo()
{
    // Nothing is refreshed when the session had no step to undo, i.e. when undo returns false.
    if (!project() || !m_session || !m_session->undo(listedRecords()))
        return;
    updateButtons();
    afterChange();
}

void TF_MissingRings::afterChange()
{
    IProjectWindow *pf = project();
    if (!pf)
        return;
    // The groups whose means hold an edited record (their means follow on the change path).
    const TRecordTree &tree = pf->Project()->Tree();
    // The groups are collected before projectChanged runs.
    const QList<TGroup *> groups = GroupsHoldingRecords(tree, listedRecords());
    pf->projectChanged();
    TF_CGMV *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV"));
    // The group-means window is refreshed only when it shows this project and its group is one of
    // the holding groups or an ancestor of one. For example, a record edited in group B under
    // group A, with the window showing A, is found by walking up parent() from B.
    if (cgmv && cgmv->isVisible() && cgmv->GetProject() == pf && cgmv->GetGroup()) {
        const TTreeNode *shown = cgmv->GetGroup()->Node;
        bool followed = false;
        for (const TGroup *g : groups)
            for (const TTreeNode *n = g->Node; n && !followed; n = n->parent())
                followed = n == shown;
        if (followed)
            cgmv->Update(true, true);
    }
    // Repaints the rows so that changed dates and lengths show.
    VST_Records->viewport()->update();
}

void TF_MissingRings::FinishEditingMarks()
{
    if (m_session)
        m_session->finishEditingMarks(listedRecords());
}

bool TF_MissingRings::CloseEditor()
{
    // close() returns false when closeEvent ignored the event, that is, when the user chose
    // Cancel.
    return close();
}

bool TF_MissingRings::settleSteps(int steps)
{
    // With a single step there is no question; the marks are still finished.
    if (steps > 1) {
        const TDialogCaller caller(this);
        const TModalResult answer = Questions().askYesNoCancel(QStringLiteral(
            "You have inserted/deleted more than one ring!\r\nFor each editing step a version "
            "copy of each record was created\r\n\r\nKeep intermediary versions?"));
        // Cancel keeps the window and its steps as they are: they can still be undone.
        if (answer == TModalResult::Cancel)
            return false;
        // No merges the intermediary versions; Yes leaves them as they are.
        if (answer == TModalResult::No && m_session)
            m_session->mergeIntermediateVersions(listedRecords());
    }
    FinishEditingMarks();
    return true;
}

void TF_MissingRings::closeForProject()
{
    // A hidden editor has nothing to settle or close.
    if (!isVisible())
        return;
    FinishEditingMarks();
    m_closingSilently = true;
    close();
    m_closingSilently = false;
    // The rows are cleared and the project is unset after the silent close; setProject(nullptr)
    // disconnects from the project window and unbinds the tree model.
    m_model->clear();
    setProject(nullptr);
}

void TF_MissingRings::closeEvent(QCloseEvent *event)
{
    // "Close", Escape and the program's shutdown come here (the frame has no close
    // button): the steps are settled first, unless the project window is going.
    const bool asked = !m_closingSilently && isVisible();
    // Counted before the session is reset below; zero for silent closes, so those never call
    // afterChange.
    const int steps = asked ? ApplyButtonClickCount() : 0;
    if (asked && !settleSteps(steps)) {
        event->ignore();
        return;
    }
    // The bounds are stored and the session dropped only once the steps are settled, so a
    // cancelled close keeps both.
    storeBounds();
    m_session.reset();
    event->accept();
    // The graphs mark the edit year only while the window shows: it goes before they are
    // drawn again.
    hide();
    // After steps, a full refresh is done; otherwise a user close with a set cursor still redraws,
    // so the graphs lose the edit-year mark.
    if (steps > 0)
        afterChange();
    else if (IProjectWindow *pf = project(); pf && asked && CursorSet)
        pf->Draw();
}

void TF_MissingRings::storeBounds()
{
    TExtRegistry store;
    // The same key FormShow reads the bounds from.
    WriteWindowBounds(this, store, QStringLiteral("EditMissingRings"));
}
