/*
 * A dialog that edits one or more groups at once: name, colour, quality marker, visibility, notes,
 * the kind of mean value and its options. It also shows a read-only summary and the members of the
 * first group's mean. FormShow fills every control from the first group in EditList each time the
 * dialog is shown. Apply gathers the controls into a TGroupProperties, writes it to the one group
 * or to all of them, and asks the project window to rebuild the edited groups. Window bounds and
 * the notes font are read on the first show and written back in done(), but only once they have
 * been read.
 */
#include "workspace/groupeditor.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/groupproperties.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/windowinterfaces.h"
#include "model/wincolor.h"
#include "stats/groupsummary.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordtreemodeldelegate.h"
#include "widgets/recordtreemodelicons.h"
#include "widgets/richtexteditor.h"
#include "widgets/selectcolor.h"
#include "widgets/windowbounds.h"
#include "widgets/windowhelpers.h"
#include "workspace/editnotes.h"
#include "workspace/recordeditor.h"
#include "workspace/recordnotespage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include <numeric>

TF_EditGroup::TF_EditGroup(IProjectWindow *projectWindow, const QList<TGroup *> &groups,
                           QWidget *parent)
    : QDialog(parent), EditList(groups), PF(projectWindow)
{
    setObjectName(QStringLiteral("F_EditGroup"));
    setWindowTitle(QStringLiteral("Edit group"));
    buildControls();
    // The colour button calls through PickColor rather than the picker directly, so the way a
    // colour is chosen can be replaced.
    PickColor = [this](int start) { return TF_SelectColor::Pick(this, start); };
}

TF_EditGroup::~TF_EditGroup() = default;

void TF_EditGroup::buildControls()
{
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    PCE = new QTabWidget(this);
    PCE->setObjectName(QStringLiteral("PCE"));

    auto *appearance = named(new QWidget, "TS_Appearance");
    E_GroupName = new QLineEdit;
    named(E_GroupName, "E_GroupName");
    OCB_Groups = new QToolButton;
    named(OCB_Groups, "OCB_Groups");
    OCB_Groups->setMinimumWidth(60);
    connect(OCB_Groups, &QToolButton::clicked, this, [this] {
        const int picked = PickColor(m_color);
        // NoColorPicked (a cancel) keeps the current colour, and -1 is turned into the program's
        // default-series colour before it is stored.
        if (picked != TF_SelectColor::NoColorPicked)
            setChosenColor(picked == -1 ? Globals().ProgramColors[ColorRole::DefaultSeries]
                                        : picked);
    });
    CB_Quality = new QComboBox;
    named(CB_Quality, "CB_Quality");
    FillQualityFlagCombo(CB_Quality);
    CB_Visible = new QCheckBox(QStringLiteral("Visible"));
    named(CB_Visible, "CB_Visible");
    RTF_Editor = new TRecordNotesPage;
    named(RTF_Editor, "RTF_Editor");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), E_GroupName);
    form->addRow(QStringLiteral("Group color"), OCB_Groups);
    form->addRow(QStringLiteral("Quality Marker"), CB_Quality);
    form->addRow(QString(), CB_Visible);
    auto *appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->addLayout(form);
    appearanceLayout->addWidget(new QLabel(QStringLiteral("Notes")));
    appearanceLayout->addWidget(RTF_Editor, 1);
    PCE->addTab(appearance, QStringLiteral("Properties"));

    auto *meanPage = named(new QWidget, "TS_Meanvalue");
    CB_AddRingInfoToMean = new QCheckBox(QStringLiteral("Add ring infos"));
    named(CB_AddRingInfoToMean, "CB_AddRingInfoToMean");
    auto *createAs = new QGroupBox(QStringLiteral("Create as"));
    RB_Radii = new QRadioButton(QStringLiteral("Default series"));
    named(RB_Radii, "RB_Radii");
    RB_Chronos = new QRadioButton(QStringLiteral("Chronology"));
    named(RB_Chronos, "RB_Chronos");
    RB_Median = new QRadioButton(QStringLiteral("Median series"));
    named(RB_Median, "RB_Median");
    auto *kinds = new QVBoxLayout(createAs);
    kinds->addWidget(RB_Radii);
    kinds->addWidget(RB_Chronos);
    kinds->addWidget(RB_Median);
    BB_RefreshMV = new QPushButton(QStringLiteral("Refresh mean value"));
    named(BB_RefreshMV, "BB_RefreshMV");
    B_EditHeader = new QPushButton(QStringLiteral("&Header"));
    named(B_EditHeader, "B_EditHeader");
    CB_UseWaldkante = new QCheckBox(QStringLiteral("Use waney edge information"));
    named(CB_UseWaldkante, "CB_UseWaldkante");
    ST_MVMembers = new QLabel(QStringLiteral("Mean value members"));
    named(ST_MVMembers, "ST_MVMembers");
    // This creates VST_Records and m_members, which the layout below adds, so it must run before
    // the members list is placed on the page.
    buildMembersList();
    auto *meanLayout = new QVBoxLayout(meanPage);
    meanLayout->addWidget(CB_AddRingInfoToMean);
    meanLayout->addWidget(createAs);
    auto *meanButtons = new QHBoxLayout;
    meanButtons->addWidget(BB_RefreshMV);
    meanButtons->addWidget(B_EditHeader);
    meanButtons->addStretch(1);
    meanLayout->addLayout(meanButtons);
    meanLayout->addWidget(CB_UseWaldkante);
    meanLayout->addWidget(ST_MVMembers);
    meanLayout->addWidget(VST_Records, 1);
    PCE->addTab(meanPage, QStringLiteral("Mean value"));

    auto *infoPage = named(new QWidget, "TS_Info");
    M_GroupInfo = new QPlainTextEdit;
    named(M_GroupInfo, "M_GroupInfo");
    M_GroupInfo->setReadOnly(true);
    // The summary lines up its columns in the record manager's fixed-pitch font.
    QFont infoFont(RecManFontFamily());
    infoFont.setStyleHint(QFont::Monospace);
    M_GroupInfo->setFont(infoFont);
    auto *infoLayout = new QVBoxLayout(infoPage);
    infoLayout->addWidget(new QLabel(QStringLiteral("Group information")));
    infoLayout->addWidget(M_GroupInfo, 1);
    PCE->addTab(infoPage, QStringLiteral("Info"));

    B_Apply = new QPushButton(QStringLiteral("&Save changes"));
    named(B_Apply, "B_Apply");
    B_Close = new QPushButton(QStringLiteral("&Cancel"));
    named(B_Close, "B_Close");
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(B_Apply);
    bottom->addSpacing(100);
    bottom->addWidget(B_Close);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PCE, 1);
    layout->addLayout(bottom);

    connect(B_Apply, &QPushButton::clicked, this, &TF_EditGroup::B_ApplyClick);
    // Cancel goes through done() as well, so it still saves the window bounds and the notes font.
    connect(B_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(BB_RefreshMV, &QPushButton::clicked, this, &TF_EditGroup::BB_RefreshMVClick);
    connect(B_EditHeader, &QPushButton::clicked, this, &TF_EditGroup::B_EditHeaderClick);
}

void TF_EditGroup::setChosenColor(int color)
{
    // m_color holds the integer colour that Apply stores. The button only shows it, through a
    // style sheet colour converted by wincolor.
    m_color = color;
    OCB_Groups->setStyleSheet(
        QStringLiteral("background-color: %1").arg(wincolor::toQColor(color).name()));
}

void TF_EditGroup::buildMembersList()
{
    VST_Records = new QTreeView;
    VST_Records->setObjectName(QStringLiteral("VST_Records"));
    m_members = new TRecordListModel(this);
    QList<int> columns(RecordColumn::Count);
    // Fills the list with 0..Count-1, so every record column is shown in its natural order.
    std::iota(columns.begin(), columns.end(), 0);
    m_members->setColumns(columns);
    m_members->setRecordTreeLook(true);
    VST_Records->setModel(m_members);
    VST_Records->setRootIsDecorated(false);
    VST_Records->setUniformRowHeights(true);
    VST_Records->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_Records->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_Records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST_Records->setItemDelegate(new TRecordColourBoxDelegate(VST_Records));
    VST_Records->header()->setStretchLastSection(false);
    VST_Records->setFont(QFont(RecManFontFamily()));
}

void TF_EditGroup::showEvent(QShowEvent *event)
{
    if (!m_settingsRead) {
        m_settingsRead = true;
        // Settings are read before FormShow, so m_settingsRead is already true when FormShow
        // applies the stored notes font.
        readStoredValues();
    }
    FormShow();
    QDialog::showEvent(event);
}

void TF_EditGroup::done(int result)
{
    // A dialog that was never shown has read nothing, so it writes nothing rather than overwrite
    // the stored bounds and font with unread values.
    if (m_settingsRead)
        writeStoredValues();
    QDialog::done(result);
}

void TF_EditGroup::readStoredValues()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, QStringLiteral("EditGroup"));
    FontName = store.ReadString(QStringLiteral("EditGroupFontName"), Globals().DefaultFontName);
    FontSize = store.ReadInteger(QStringLiteral("EditGroup_FontSize"), 3);
    // The stored default of 3 (and any size below the notes' size field, 6 to 100) would
    // start the group's notes in unreadable type: begin at the notes editor's size instead.
    if (FontSize < 6)
        FontSize = Globals().Settings.clampedEditNotesFontSize();
    FontColor = store.ReadInteger(QStringLiteral("EditGroup_FontColor"), 0);
    store.CloseKey();
}

void TF_EditGroup::writeStoredValues()
{
    // The font the notes were last typed in.
    const TRichTextEditor *notes = RTF_Editor->RTFEditor;
    // These fields take the notes editor's current font so the next opening starts in it.
    FontName = notes->FontName;
    FontSize = notes->FontSize;
    FontColor = wincolor::fromQColor(notes->FontColor);
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, QStringLiteral("EditGroup"));
    store.WriteString(QStringLiteral("EditGroupFontName"), FontName);
    store.WriteInteger(QStringLiteral("EditGroup_FontSize"), FontSize);
    store.WriteInteger(QStringLiteral("EditGroup_FontColor"), FontColor);
    store.CloseKey();
}

void TF_EditGroup::FormShow()
{
    // value(0) gives nullptr for an empty list, so an empty EditList or a missing project window
    // leaves the controls untouched.
    TGroup *first = EditList.value(0);
    if (!first || !PF)
        return;
    const bool single = EditList.size() == 1;
    // The summary and the members always come from the first group, even when several are edited.
    ApplyRecordListSelectionColors(VST_Records);
    if (IRecordManager *manager = PF->recordManager())
        CopyTreeColumns(manager->treeView(), VST_Records);
    M_GroupInfo->setPlainText(GroupSummary(PF->Project()->Tree(), first).join(QLatin1Char('\n')));
    m_members->clear();
    if (first->HasMeanValue && first->MeanValue) {
        const QList<TRecord *> &members = first->MeanValue->MemberList;
        for (const TRecord *member : members) {
            // The list holds its own copies of the members. CopiedFrom links each copy back to the
            // project's record it was copied from.
            auto copy = std::make_unique<TRecord>();
            AssignRecord(member, copy.get());
            copy->CopiedFrom = const_cast<TRecord *>(member);
            m_members->append(std::move(copy));
        }
        ST_MVMembers->setText(
            QStringLiteral("Mean value members [%1 members]").arg(members.size()));
    } else {
        ST_MVMembers->setText(QStringLiteral("Mean value members"));
    }
    const TGroupProperties p = GroupPropertiesOf(*first);
    E_GroupName->setText(p.name);
    E_GroupName->setEnabled(single);
    setChosenColor(p.color);
    // The quality is clamped to the combo's indices 0..9, so an out-of-range value shows as the
    // nearest end.
    CB_Quality->setCurrentIndex(qBound(0, p.quality, 9));
    CB_Visible->setChecked(p.visible);
    CB_UseWaldkante->setChecked(p.useWaldkante);
    CB_UseWaldkante->setEnabled(single);
    // Exactly one button ends up checked: a group flagged both chronology and median shows as
    // Chronology, and one flagged as neither shows as Default series.
    RB_Radii->setChecked(!p.isChrono && !p.isMedian);
    RB_Chronos->setChecked(p.isChrono);
    RB_Median->setChecked(p.isMedian && !p.isChrono);
    CB_AddRingInfoToMean->setChecked(p.meanInfo);
    PCE->setCurrentIndex(0);
    TF_EditNotes::handOverNotesOf(first);
    RTF_Editor->load(first->Notes);
    // The stored font is applied only after the settings are read, which showEvent guarantees
    // before the first FormShow.
    if (m_settingsRead)
        RTF_Editor->RTFEditor->SelectFont(FontName, FontSize, wincolor::toQColor(FontColor));
    // Notes are read from the first group only, so they can be edited only when a single group is
    // open.
    RTF_Editor->setEnabled(single);
}

void TF_EditGroup::Apply()
{
    if (EditList.isEmpty() || !PF)
        return;
    TGroupProperties p;
    p.name = E_GroupName->text();
    p.color = m_color;
    p.quality = CB_Quality->currentIndex();
    p.visible = CB_Visible->isChecked();
    p.isChrono = RB_Chronos->isChecked();
    p.isMedian = RB_Median->isChecked();
    p.useWaldkante = CB_UseWaldkante->isChecked();
    p.meanInfo = CB_AddRingInfoToMean->isChecked();
    p.notes = RTF_Editor->notes();
    // With one group its notes are stored as well. With several, the same properties go to every
    // group in the list.
    if (EditList.size() == 1) {
        ApplyGroupProperties(*EditList.first(), p);
        TF_EditNotes::notesStoredBy(EditList.first());
    } else {
        ApplyGroupPropertiesToMany(EditList, p);
    }
    // Every group's mean follows its new kind; those above follow with it.
    TProjectChange change;
    // The change rebuilds every edited group without a progress display.
    change.showProgress = false;
    change.rebuild = EditList;
    PF->projectChanged(change);
}

void TF_EditGroup::B_ApplyClick()
{
    Apply();
    accept();
}

void TF_EditGroup::BB_RefreshMVClick()
{
    // Refresh first applies the form, then sends a further change marked as not saved that
    // rebuilds only the first group. FormShow then refills the summary and members with the new
    // mean, and the dialog stays open.
    Apply();
    if (PF && !EditList.isEmpty()) {
        TProjectChange change = TProjectChange::notSaved();
        change.rebuild = {EditList.first()};
        PF->projectChanged(change);
    }
    FormShow();
}

void TF_EditGroup::B_EditHeaderClick()
{
    // Only groups that have a mean value contribute; if none do, no header editor opens.
    QList<TRecord *> means;
    for (TGroup *group : std::as_const(EditList)) {
        if (group->HasMeanValue && group->MeanValue)
            means.append(group->MeanValue.get());
    }
    if (means.isEmpty() || !PF)
        return;
    TF_EditRecord *editor = TF_EditRecord::Create(PF, means, TF_EditRecord::HeaderPages, this);
    PrepareDialog(editor);
    if (editor->exec() == QDialog::Accepted)
        delete editor;
}
