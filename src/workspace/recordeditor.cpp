// The record editor: construction and layout of its pages, and how it is opened.
#include "workspace/recordeditor.h"

#include "model/globals.h"
#include "model/record.h"
#include "model/windowinterfaces.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistlook.h"
#include "widgets/windowbounds.h"
#include "workspace/keyfieldmodel.h"
#include "workspace/recordeditorgraph.h"
#include "workspace/recordnotespage.h"
#include "workspace/ringtabledelegate.h"
#include "workspace/ringtablemodel.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Quality markers "1" to "10" as small numbered badges, green to red.
QIcon qualityBadge(int quality)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(120 - quality * 12, 180, 220));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPixelSize(quality >= 9 ? 8 : 10);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(quality + 1));
    return QIcon(pixmap);
}

QToolButton *editorToolButton(QWidget *parent, const char *name, const QString &text,
                              const QString &hint = QString())
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    return b;
}

QDoubleSpinBox *realEdit(QWidget *parent, const char *name, int decimals, double low, double high)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(QLatin1String(name));
    e->setDecimals(decimals);
    e->setRange(low, high);
    return e;
}

} // namespace

std::function<void(const QString &)> &TF_EditRecord::SettingsPageOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

std::function<void(TRecord *)> &TF_EditRecord::NotesUpdater()
{
    static std::function<void(TRecord *)> updater;
    return updater;
}

// Starts as a dialog that stays above other windows, and WA_DeleteOnClose deletes it once it is
// closed. Any pointer held by the caller is therefore invalid after close, and the destructor
// below runs at that point.
TF_EditRecord::TF_EditRecord(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_EditRecord"));
    setAttribute(Qt::WA_DeleteOnClose);
    {
        // Raises the stored size to at least 300 by 300 before restoring, so a zero or tiny saved
        // size cannot open an unusable window. For example, a stored 120 x 500 becomes 300 x 500.
        // The clamp is written back into the global settings, not only applied to this window.
        TGlobalSettings &s = Globals().Settings;
        const int width = s.EditRecordWidth;
        const int height = s.EditRecordHeight;
        s.EditRecordWidth = std::max(width, 300);
        s.EditRecordHeight = std::max(height, 300);
        RestoreWindowBounds(this, boundsFields());
    }
    // The default way of showing modal dialogs: it prepares the dialog and then blocks in exec(),
    // returning its result code. It is kept in a replaceable member so that execDialog and the
    // handlers go through one hook.
    ExecDialog = [](QDialog *dialog) {
        PrepareDialog(dialog);
        return dialog->exec();
    };
    // Adapts InputText to the InputQuery signature with this dialog as parent. The `ok` and `text`
    // arguments are passed in a different order than InputQuery receives them.
    InputQuery = [this](const QString &caption, const QString &prompt, const QString &text,
                        bool *ok) { return InputText(this, caption, prompt, ok, text); };
    // The widgets are built after ExecDialog and InputQuery are set, so any handler wired during
    // construction finds both hooks in place.
    buildControls();
}

// Bundles pointers to the four global settings fields that hold this editor's position and size,
// plus the name "EditRecordLeft". The constructor reads them through RestoreWindowBounds and the
// destructor writes them through StoreWindowBounds.
TWindowBoundsFields TF_EditRecord::boundsFields()
{
    TGlobalSettings &s = Globals().Settings;
    return {&s.EditRecordLeft, &s.EditRecordTop, &s.EditRecordWidth, &s.EditRecordHeight,
            "EditRecordLeft"};
}

// Clears each record's back-pointer only when it still points here, so a record that another
// editor has since taken over keeps its editor.
TF_EditRecord::~TF_EditRecord()
{
    // Bounds are stored only once m_shown is set, so an editor that was created but never shown
    // leaves the saved position untouched.
    if (m_shown) {
        StoreWindowBounds(this, boundsFields());
    }
    // When the project window is gone, its records went with it and EditList holds dangling
    // pointers, so the loop must not touch them.
    if (projectWindow()) {
        for (TRecord *r : std::as_const(EditList)) {
            if (r->Editor == this)
                r->Editor = nullptr;
        }
    }
}

// When `over` is null, the parent becomes the first visible top-level QMainWindow that has no
// parent. If none is found, the editor is created without a parent.
TF_EditRecord *TF_EditRecord::Create(IProjectWindow *pf, const QList<TRecord *> &records, int tag,
                                     QWidget *over)
{
    if (!over) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && !w->parentWidget() && w->isVisible()) {
                over = w;
                break;
            }
        }
    }
    auto *editor = new TF_EditRecord(over);
    editor->PF = pf;
    // The QObject side of the project window is tracked through a QPointer. If `pf` is not a
    // QObject, m_projectObject stays null and projectWindow() reports no window from the start.
    editor->m_projectObject = dynamic_cast<QObject *>(pf);
    editor->Tag = tag;
    // Null entries are skipped, so EditList holds only real records, in the order given. Each
    // record's Editor is pointed at the new editor; the destructor undoes this.
    for (TRecord *r : records) {
        if (!r)
            continue;
        editor->EditList.append(r);
        r->Editor = editor;
    }
    return editor;
}

// Returns null for a null record, for an empty Editor pointer, and when Editor holds an object
// that is not a TF_EditRecord.
TF_EditRecord *TF_EditRecord::EditorOf(const TRecord *record)
{
    return record ? qobject_cast<TF_EditRecord *>(record->Editor.data()) : nullptr;
}

// The const_cast is needed only because QList<TRecord *>::contains takes a TRecord * const &; the
// record is not modified. Returns this editor or null.
TF_EditRecord *TF_EditRecord::IsRecordEditedHere(const TRecord *record)
{
    return EditList.contains(const_cast<TRecord *>(record)) ? this : nullptr;
}

// True as soon as any record in EditList has IsMeanValue set; an empty list gives false.
bool TF_EditRecord::MeanValueInEditList() const
{
    for (const TRecord *r : EditList) {
        if (r->IsMeanValue)
            return true;
    }
    return false;
}

TRecord *TF_EditRecord::record() const
{
    return EditList.isEmpty() ? nullptr : EditList.first();
}

IProjectWindow *TF_EditRecord::projectWindow() const
{
    // A project window that is gone took its records with it.
    return m_projectObject ? PF : nullptr;
}

// QHash::value gives null for a name that was never registered in m_actions.
QAction *TF_EditRecord::action(const QString &name) const
{
    return m_actions.value(name);
}

// Refreshes the enabled state first, so the check below reflects the current selection and data
// rather than a stale state. Returns false for an unknown or disabled action, without triggering
// anything.
bool TF_EditRecord::trigger(const QString &name)
{
    updateDataActions();
    QAction *a = action(name);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// A TDialogCaller constructed with this editor lives for the whole modal run, because it is
// destroyed only after ExecDialog returns.
int TF_EditRecord::execDialog(QDialog *dialog)
{
    TDialogCaller caller(this);
    return ExecDialog(dialog);
}

// The text is remembered even when no system clipboard is available, so LastClipboardText always
// holds the last request.
void TF_EditRecord::putOnClipboard(const QString &text)
{
    LastClipboardText = text;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// Builds the pages and adds the tabs in a fixed order: Header, Ring width data, Notes, Info, GIS
// data. Code that works with tab indices depends on this order. The tab widget gets stretch 1, so
// the button row keeps its natural height.
void TF_EditRecord::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    PCE_Edit = new QTabWidget(this);
    PCE_Edit->setObjectName(QStringLiteral("PCE_Edit"));
    layout->addWidget(PCE_Edit, 1);
    TS_Header = buildHeaderPage();
    TS_Data = buildDataPage();
    // The notes page is kept twice: as RTFEditor with its own type, and as TS_Notes, the generic
    // page that goes into the tab widget.
    RTFEditor = new TRecordNotesPage(this);
    TS_Notes = RTFEditor;
    TS_Notes->setObjectName(QStringLiteral("TS_Notes"));
    TS_Info = buildInfoPage();
    TS_Position = buildPositionPage();
    PCE_Edit->addTab(TS_Header, QStringLiteral("Header"));
    PCE_Edit->addTab(TS_Data, QStringLiteral("Ring width data"));
    PCE_Edit->addTab(TS_Notes, QStringLiteral("Notes"));
    PCE_Edit->addTab(TS_Info, QStringLiteral("Info"));
    PCE_Edit->addTab(TS_Position, QStringLiteral("GIS data"));

    B_Close = new QPushButton(QStringLiteral("&Save changes"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    // Neither button is an auto-default. Pressing Enter in a field, such as the species or
    // location box, therefore does not press "&Save changes" or "&Cancel".
    B_Close->setAutoDefault(false);
    B_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    B_Cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Close);
    buttons->addWidget(B_Cancel);
    layout->addLayout(buttons);
    connect(B_Close, &QPushButton::clicked, this, &TF_EditRecord::B_CloseClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TF_EditRecord::B_CancelClick);
    // The data actions are created last, after every page and model exists.
    createDataActions();
}

QWidget *TF_EditRecord::buildHeaderPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Header"));
    auto *grid = new QGridLayout(page);
    int row = 0;
    // Adds one labelled lookup row: an editable combo box that never inserts typed text, a
    // "Lookup" check box and, when `more` is given, a "..." button. The box and check box are
    // passed by reference to member pointers, so the members are filled here. The shared `row`
    // counter advances by one per call.
    const auto lookupRow = [&](QComboBox *&box, const char *name, QCheckBox *&lookup,
                               const char *lookupName, const char *caption, QToolButton **more,
                               const char *moreName) {
        box = new QComboBox(page);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        lookup = new QCheckBox(QStringLiteral("Lookup"), page);
        lookup->setObjectName(QLatin1String(lookupName));
        grid->addWidget(new QLabel(QLatin1String(caption), page), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(lookup, row, 2);
        if (more) {
            *more = editorToolButton(page, moreName, QStringLiteral("..."));
            grid->addWidget(*more, row, 3);
        }
        // `box` is captured by value after it was assigned above, so each check box toggles lookup
        // on its own combo box.
        connect(lookup, &QCheckBox::toggled, this, [this, box](bool on) { applyLookup(box, on); });
        ++row;
    };
    // Keycode gets no "..." button (null `more`), whereas Location and Species each get one that
    // opens their settings page.
    lookupRow(CB_Keycode, "CB_Keycode", CB_AutoComplete, "CB_AutoComplete", "Keycode", nullptr,
              nullptr);
    lookupRow(CB_Location, "CB_Location", CB_LocationAutoComplete, "CB_LocationAutoComplete",
              "Location", &SB_EditLocations, "SB_EditLocations");
    lookupRow(CB_Species, "CB_Species", CB_SpeciesAutoComplete, "CB_SpeciesAutoComplete", "Species",
              &SB_EditSpecies, "SB_EditSpecies");
    L_SelSpec = new QLabel(page);
    L_SelSpec->setObjectName(QStringLiteral("L_SelSpec"));
    // The species description label spans columns 1 to 3, under the species box.
    grid->addWidget(L_SelSpec, row++, 1, 1, 3);

    CB_Pith = new QCheckBox(QStringLiteral("Pith"), page);
    CB_Pith->setObjectName(QStringLiteral("CB_Pith"));
    // Sapwood rings are whole numbers (0 decimals) between 0 and 100000.
    FE_Sapwood = realEdit(page, "FE_Sapwood", 0, 0, 100000);
    auto *wood = new QHBoxLayout;
    wood->addWidget(CB_Pith);
    wood->addWidget(new QLabel(QStringLiteral("Sapwood rings"), page));
    wood->addWidget(FE_Sapwood);
    wood->addStretch();
    grid->addLayout(wood, row++, 1, 1, 3);
    CB_WaneyEdge = new QComboBox(page);
    CB_WaneyEdge->setObjectName(QStringLiteral("CB_WaneyEdge"));
    CB_WaneyEdge->setEditable(true);
    // Unlike the lookup boxes, typed waney-edge entries are appended to the list (InsertAtBottom);
    // SB_ClearWaneyEdges empties it.
    CB_WaneyEdge->setInsertPolicy(QComboBox::InsertAtBottom);
    SB_ClearWaneyEdges = editorToolButton(page, "SB_ClearWaneyEdges", QStringLiteral("Clear"),
                                          QStringLiteral("Clear list of waney edges"));
    grid->addWidget(new QLabel(QStringLiteral("Waney edge"), page), row, 0);
    grid->addWidget(CB_WaneyEdge, row, 1);
    grid->addWidget(SB_ClearWaneyEdges, row++, 2);
    E_GUID = new QLineEdit(page);
    E_GUID->setObjectName(QStringLiteral("E_GUID"));
    // The GUID cannot be typed; it changes only through SB_CreateGUID.
    E_GUID->setReadOnly(true);
    SB_CreateGUID = editorToolButton(page, "SB_CreateGUID", QStringLiteral("New"),
                                     QStringLiteral("Create a new GUID"));
    grid->addWidget(new QLabel(QStringLiteral("GUID"), page), row, 0);
    grid->addWidget(E_GUID, row, 1);
    grid->addWidget(SB_CreateGUID, row++, 2);
    L_Link = editorToolButton(page, "L_Link", QStringLiteral("Internet link"));
    L_Link->setAutoRaise(true);
    SB_EditLink = editorToolButton(page, "SB_EditLink", QStringLiteral("Edit"),
                                   QStringLiteral("Edit the internet link"));
    auto *link = new QHBoxLayout;
    link->addWidget(L_Link);
    link->addWidget(SB_EditLink);
    link->addStretch();
    grid->addLayout(link, row++, 1, 1, 3);

    CB_Quality = new QComboBox(page);
    CB_Quality->setObjectName(QStringLiteral("CB_Quality"));
    // Item index q carries the label q+1 and a badge coloured for q. For example, index 0 is "1",
    // shown in green.
    for (int q = 0; q < 10; ++q)
        CB_Quality->addItem(qualityBadge(q), QString::number(q + 1));
    OCB_Color = editorToolButton(page, "OCB_Color", QStringLiteral("Color"));
    OCB_Color->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *marks = new QHBoxLayout;
    marks->addWidget(new QLabel(QStringLiteral("Quality"), page));
    marks->addWidget(CB_Quality);
    marks->addWidget(OCB_Color);
    BitBtn1 = new QPushButton(QStringLiteral("Edit Hemmenhofen header"), page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    marks->addWidget(BitBtn1);
    marks->addStretch();
    grid->addLayout(marks, row++, 0, 1, 4);

    CB_HeaderTemplates = new QComboBox(page);
    CB_HeaderTemplates->setObjectName(QStringLiteral("CB_HeaderTemplates"));
    SB_ApplyHeaderTemplate =
        editorToolButton(page, "SB_ApplyHeaderTemplate", QStringLiteral("Apply"));
    SB_EditHeaderTemplates = editorToolButton(page, "SB_EditHeaderTemplates", QStringLiteral("..."),
                                              QStringLiteral("Edit header templates"));
    grid->addWidget(new QLabel(QStringLiteral("Template"), page), row, 0);
    grid->addWidget(CB_HeaderTemplates, row, 1);
    auto *templ = new QHBoxLayout;
    templ->addWidget(SB_ApplyHeaderTemplate);
    templ->addWidget(SB_EditHeaderTemplates);
    grid->addLayout(templ, row++, 2, 1, 2);

    // Key-field tree and free header text share a vertical splitter, so the user can divide the
    // space between them.
    auto *split = new QSplitter(Qt::Vertical, page);
    VST_AddHeader = new QTreeView(split);
    VST_AddHeader->setObjectName(QStringLiteral("VST_AddHeader"));
    KeepRecordListLook(VST_AddHeader, RecordListLook::ColorsOnly);
    VST_AddHeader->setRootIsDecorated(false);
    VST_AddHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_AddHeader->setEditTriggers(QAbstractItemView::SelectedClicked |
                                   QAbstractItemView::CurrentChanged |
                                   QAbstractItemView::EditKeyPressed);
    m_keyfields = new TKeyfieldModel(this);
    VST_AddHeader->setModel(m_keyfields);
    VST_AddHeader->header()->setSectionsClickable(true);
    VST_AddHeader->header()->setSortIndicatorShown(true);
    // Toggles the sort order on repeated clicks of the same column and starts ascending on any
    // other column. The last direction is kept in the dynamic property "dorvaKeySortAscending",
    // which starts invalid and so reads as false. For example: first click on column 0 sorts
    // ascending; a second click on it finds the same section and true, so it sorts descending; a
    // third click finds false, so it sorts ascending again.
    connect(VST_AddHeader->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *h = VST_AddHeader->header();
        const Qt::SortOrder order =
            h->sortIndicatorSection() == column && property("dorvaKeySortAscending").toBool()
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        setProperty("dorvaKeySortAscending", order == Qt::AscendingOrder);
        h->setSortIndicator(column, order);
        m_keyfields->sort(column, order);
    });
    PM_AddHeader = new QMenu(this);
    PM_AddHeader->setObjectName(QStringLiteral("PM_AddHeader"));
    QAction *clear = PM_AddHeader->addAction(QStringLiteral("Clear values in selected fields"));
    clear->setObjectName(QStringLiteral("A_ClearKeyfields"));
    QAction *copy = PM_AddHeader->addAction(QStringLiteral("Copy to Clipboard"));
    copy->setObjectName(QStringLiteral("A_CopyKeyfields"));
    connect(clear, &QAction::triggered, this, &TF_EditRecord::clearSelectedKeyfields);
    connect(copy, &QAction::triggered, this, &TF_EditRecord::copyKeyfieldsToClipboard);
    VST_AddHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport to get the menu's global position.
    connect(VST_AddHeader, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PM_AddHeader->popup(VST_AddHeader->viewport()->mapToGlobal(p));
    });
    auto *memoBox = new QWidget(split);
    auto *memoLayout = new QVBoxLayout(memoBox);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(new QLabel(QStringLiteral("Add. header"), memoBox));
    M_AddHeader = new QPlainTextEdit(memoBox);
    M_AddHeader->setObjectName(QStringLiteral("M_AddHeader"));
    memoLayout->addWidget(M_AddHeader);
    grid->addWidget(split, row++, 0, 1, 4);
    // `row` has already moved past the splitter, so row - 1 is the splitter's row. That row takes
    // all extra height.
    grid->setRowStretch(row - 1, 1);
    SB_EditKeyfields = new QPushButton(QStringLiteral("Edit key field list"), page);
    SB_EditKeyfields->setObjectName(QStringLiteral("SB_EditKeyfields"));
    SB_EditKeyfields->setAutoDefault(false);
    grid->addWidget(SB_EditKeyfields, row++, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    connect(SB_CreateGUID, &QToolButton::clicked, this, &TF_EditRecord::SB_CreateGUIDClick);
    connect(SB_ClearWaneyEdges, &QToolButton::clicked, this,
            &TF_EditRecord::SB_ClearWaneyEdgesClick);
    connect(L_Link, &QToolButton::clicked, this, &TF_EditRecord::L_LinkClick);
    connect(SB_EditLink, &QToolButton::clicked, this, &TF_EditRecord::SB_EditLinkClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_EditRecord::BitBtn1Click);
    connect(OCB_Color, &QToolButton::clicked, this, &TF_EditRecord::OCB_ColorClick);
    connect(SB_ApplyHeaderTemplate, &QToolButton::clicked, this,
            &TF_EditRecord::SB_ApplyHeaderTemplateClick);
    connect(SB_EditHeaderTemplates, &QToolButton::clicked, this,
            &TF_EditRecord::SB_EditHeaderTemplatesClick);
    // Does nothing while no opener is set. After the settings dialog returns, the drop-downs and
    // key fields are reloaded, because the lists they come from may have changed there.
    const auto openSettings = [this](const QString &page) {
        if (!SettingsPageOpener())
            return;
        SettingsPageOpener()(page);
        fillDropDowns();
        m_keyfields->reload();
    };
    connect(SB_EditKeyfields, &QPushButton::clicked, this,
            [openSettings] { openSettings(QStringLiteral("spKeyfields")); });
    connect(SB_EditLocations, &QToolButton::clicked, this,
            [openSettings] { openSettings(QStringLiteral("spLocation")); });
    connect(SB_EditSpecies, &QToolButton::clicked, this,
            [openSettings] { openSettings(QStringLiteral("spSpecies")); });
    connect(CB_Species->lineEdit(), &QLineEdit::returnPressed, this,
            &TF_EditRecord::CB_SpeciesEnter);
    connect(CB_Location->lineEdit(), &QLineEdit::returnPressed, this,
            &TF_EditRecord::CB_LocationEnter);
    // Looks up the typed short name in the species catalog by exact match. It shows the long name
    // and CDI of the first match, and clears the label when nothing matches.
    connect(CB_Species, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        for (const auto &s : Globals().SpeciesCatalog) {
            if (s->ShortName == text) {
                L_SelSpec->setText(s->LongName + QStringLiteral(" CDI:") + QString::number(s->CDI));
                return;
            }
        }
        L_SelSpec->clear();
    });
    // m_rings is read when the signal fires, not now. This relies on buildDataPage having created
    // the model, which buildControls does right after this page is built.
    connect(FE_Sapwood, &QDoubleSpinBox::valueChanged, this,
            [this](double rings) { m_rings->setSapwoodRings(int(rings)); });
    return page;
}

QWidget *TF_EditRecord::buildDataPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Data"));
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    L_NumRings = new QLabel(page);
    L_NumRings->setObjectName(QStringLiteral("L_NumRings"));
    SB_EditData = editorToolButton(page, "SB_EditData", QStringLiteral("&Edit data"));
    // Checkable, so the clicked(bool) signal hands its checked state to SB_EditDataClick as
    // `down`.
    SB_EditData->setCheckable(true);
    CB_Integers = new QCheckBox(QStringLiteral("Display integers"), page);
    CB_Integers->setObjectName(QStringLiteral("CB_Integers"));
    B_ResetDataChanges = new QPushButton(QStringLiteral("&Reset changes"), page);
    B_ResetDataChanges->setObjectName(QStringLiteral("B_ResetDataChanges"));
    B_ResetDataChanges->setAutoDefault(false);
    bar->addWidget(L_NumRings);
    bar->addWidget(SB_EditData);
    bar->addWidget(CB_Integers);
    bar->addWidget(B_ResetDataChanges);
    bar->addStretch();
    layout->addLayout(bar);
    auto *versions = new QHBoxLayout;
    versions->addWidget(new QLabel(QStringLiteral("Version control"), page));
    CB_VersionList = new QComboBox(page);
    CB_VersionList->setObjectName(QStringLiteral("CB_VersionList"));
    SB_VersionListAdd = editorToolButton(page, "SB_VersionListAdd", QStringLiteral("+"),
                                         QStringLiteral("Create a version copy"));
    SB_VersionListDelete = editorToolButton(page, "SB_VersionListDelete", QStringLiteral("\u2212"),
                                            QStringLiteral("Delete this version copy"));
    versions->addWidget(CB_VersionList, 1);
    versions->addWidget(SB_VersionListAdd);
    versions->addWidget(SB_VersionListDelete);
    layout->addLayout(versions);
    P_Warning = new QLabel(
        QStringLiteral("Data changes are not possible, because this record is dated! "), page);
    P_Warning->setObjectName(QStringLiteral("P_Warning"));
    P_Warning->setStyleSheet(QStringLiteral("background: #fff3c4; color: #7a4d00; padding: 4px;"));
    // The warning starts hidden and is shown elsewhere when the record is dated.
    P_Warning->hide();
    layout->addWidget(P_Warning);

    Splitter = new QSplitter(Qt::Vertical, page);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    VST_Data = new QTableView(Splitter);
    VST_Data->setObjectName(QStringLiteral("VST_Data"));
    KeepRecordListLook(VST_Data, RecordListLook::ColorsOnly);
    m_rings = new TRingTableModel(this);
    VST_Data->setModel(m_rings);
    VST_Data->setItemDelegate(new TRingTableDelegate(m_rings, VST_Data));
    VST_Data->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_Data->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets typing on a selected cell start editing straight away.
    VST_Data->setEditTriggers(QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    VST_Data->verticalHeader()->hide();
    // Rows are exactly one text line tall plus 4 pixels.
    VST_Data->verticalHeader()->setDefaultSectionSize(VST_Data->fontMetrics().height() + 4);
    VST_Data->horizontalHeader()->setStretchLastSection(true);
    // Column widths are given in digits, plus 12 pixels of padding. For example, with a '0' width
    // of 7 px, the first column gets 6 * 7 + 12 = 54 px. `widths` must hold at least
    // TRingTableModel::Count entries, since the loop indexes it by column.
    const int digit = VST_Data->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widths[] = {6, 7, 9, 9, 10, 10, 12, 6};
    for (int c = 0; c < TRingTableModel::Count; ++c)
        VST_Data->setColumnWidth(c, widths[c] * digit + 12);
    Image = new TRecordEditorGraph(Splitter);
    // The table gets two thirds of the splitter's extra height and the graph one third.
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    connect(SB_EditData, &QToolButton::clicked, this, &TF_EditRecord::SB_EditDataClick);
    connect(CB_Integers, &QCheckBox::toggled, m_rings, &TRingTableModel::setDisplayIntegers);
    connect(B_ResetDataChanges, &QPushButton::clicked, this,
            &TF_EditRecord::B_ResetDataChangesClick);
    // `activated` fires only on a choice by the user, so filling or re-selecting the version list
    // from code does not switch versions.
    connect(CB_VersionList, &QComboBox::activated, this, &TF_EditRecord::CB_VersionListChange);
    connect(SB_VersionListAdd, &QToolButton::clicked, this, &TF_EditRecord::SB_VersionListAddClick);
    connect(SB_VersionListDelete, &QToolButton::clicked, this,
            &TF_EditRecord::SB_VersionListDeleteClick);
    connect(VST_Data->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_EditRecord::ringSelectionChanged);
    connect(VST_Data, &QTableView::doubleClicked, this, &TF_EditRecord::VST_DataDblClick);
    connect(m_rings, &TRingTableModel::ringEdited, this, &TF_EditRecord::ringEdited);
    // Stores the picked year range, then selects the span of table rows whose Date cell falls in
    // it. For example, a pick of 1801 to 1803 with those years on rows 10 to 12 calls
    // selectRings(10, 12). Date text that is not a number reads as 0. When no row matches, the
    // year range is still stored but the selection is left as it was.
    connect(Image, &TRecordEditorGraph::yearsPicked, this, [this](int first, int last) {
        FirstSelectedYear = first;
        LastSelectedYear = last;
        int firstRow = -1;
        int lastRow = -1;
        for (int row = 0; row < m_rings->rowCount(); ++row) {
            const int year = m_rings->cellText(row, TRingTableModel::Date).toInt();
            if (year >= first && year <= last) {
                if (firstRow < 0)
                    firstRow = row;
                lastRow = row;
            }
        }
        if (firstRow >= 0)
            selectRings(firstRow, lastRow);
    });
    return page;
}

QWidget *TF_EditRecord::buildInfoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Info"));
    auto *layout = new QVBoxLayout(page);
    M_Info = new QPlainTextEdit(page);
    M_Info->setObjectName(QStringLiteral("M_Info"));
    M_Info->setReadOnly(true);
    // Uses the record manager font from the settings, falling back to "Lucida Console" when that
    // family is not installed.
    const QString font = Globals().Settings.RecManFontname;
    M_Info->setFont(
        QFont(QFontDatabase::hasFamily(font) ? font : QStringLiteral("Lucida Console")));
    layout->addWidget(M_Info, 2);
    // The chart starts with one empty line series. Its axes are created after the series is added,
    // so the default axes are attached to it.
    auto *chart = new QChart;
    chart->addSeries(new QLineSeries(chart));
    chart->legend()->hide();
    chart->createDefaultAxes();
    C_Histo = new QChartView(chart, page);
    C_Histo->setObjectName(QStringLiteral("C_Histo"));
    C_Histo->setRenderHint(QPainter::Antialiasing);
    // The info text gets two thirds of the page height and the chart one third.
    layout->addWidget(C_Histo, 1);
    return page;
}

QWidget *TF_EditRecord::buildPositionPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Position"));
    auto *form = new QFormLayout(page);
    // Latitude and longitude take 10 decimals within -360 to 360; elevation is a whole number
    // between -100000 and 100000.
    FE_Lat = realEdit(page, "FE_Lat", 10, -360, 360);
    FE_Lng = realEdit(page, "FE_Lng", 10, -360, 360);
    FE_Elevation = realEdit(page, "FE_Elevation", 0, -100000, 100000);
    form->addRow(QStringLiteral("Latitude"), FE_Lat);
    form->addRow(QStringLiteral("Longitude"), FE_Lng);
    form->addRow(QStringLiteral("Elevation"), FE_Elevation);
    SB_GMaps = editorToolButton(page, "SB_GMaps", QStringLiteral("Display in Google Maps"));
    SB_GMaps->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // An empty label puts the map button under the fields, in the field column.
    form->addRow(QString(), SB_GMaps);
    // Entering a field selects its whole text.
    for (QDoubleSpinBox *e : {FE_Lat, FE_Lng, FE_Elevation})
        e->installEventFilter(this);
    connect(SB_GMaps, &QToolButton::clicked, this, &TF_EditRecord::SB_GMapsClick);
    return page;
}
