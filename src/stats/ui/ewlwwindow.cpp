/*
 * Collects records in a list, lets the user pick which of four derived series to create with their
 * identifications and the two weights, and hands the list and these choices to DeriveEWLWSeries,
 * writing each of its messages into the log. The EWLWKindDesigns table drives the widgets for the
 * four kinds, and readSettings and writeSettings use the same table for their keys, so index k
 * means the same kind everywhere. Settings are read on the first show and written on close only
 * after they were read, so a window that was never shown leaves the stored values alone. After a
 * derivation, each project window the derivation reports as changed, plus this window's own
 * project window, is redrawn.
 */
#include "stats/ui/ewlwwindow.h"

#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordlistview.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One entry per kind of derived series: the object names of its check box and edit, the check box
// caption, the two setting keys, and the default identification text.
struct EWLWKindDesign
{
    const char *check;
    const char *caption;
    const char *edit;
    const char *setting;
    const char *descriptorSetting;
    const char *descriptor;
};

// The loops run k from 0 to CB_Create.size() (4) and index this array, so it needs an entry for
// each kind, in the order of the header's arrays: earlywood, latewood, EW/LW factor, LW/EW factor.
constexpr EWLWKindDesign EWLWKindDesigns[] = {
    {"CB_EW", "Create &Earlywood (EW) series", "E_EW", "DeriveEWLW_TypeEW",
     "DeriveEWLW_EWDescriptor", "Earlywood"},
    {"CB_LW", "Create &Latewood (LW) series", "E_LW", "DeriveEWLW_TypeLW",
     "DeriveEWLW_LWDescriptor", "Latewood"},
    {"CB_EWLWFactor", "Create EW/LW-&Factor series", "E_EWLWFactor", "DeriveEWLW_TypeFactor",
     "DeriveEWLW_FactorDescriptor", "EW/LW Factor"},
    {"CB_LWEWFactor", "Create L&W/EW-Factor series", "E_LWEWFactor", "DeriveLWEW_TypeFactor",
     "DeriveLWEW_FactorDescriptor", "LW/EW Factor"},
};

// Weight field with two decimals, range 0 to 10 and starting value 1; readSettings later replaces
// the value with the stored factor, whose default is also 1.
QDoubleSpinBox *weightField(QWidget *parent, const char *name)
{
    auto *field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setDecimals(2);
    field->setRange(0, 10);
    field->setValue(1);
    return field;
}

// Icon for a log row by message type: 0 gets the critical icon, 1 the information icon, and every
// other value the apply icon.
QIcon logIcon(int type)
{
    QStyle *style = QApplication::style();
    switch (type) {
    case 0:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    }
}

} // namespace

// Builds the window as a tool window kept above the others, which Escape closes. The record list
// and the settings sit side by side above the action log, and the Close button sits below.
TF_EWLW::TF_EWLW(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_EWLW"));
    setWindowTitle(QStringLiteral("Derive EW/LW series"));

    auto *intro = new QLabel(QStringLiteral("Select records containing Early/Latewood information "
                                            "to derive EW, LW or EW/LW factor series"),
                             this);
    intro->setWordWrap(true);

    auto *action = new QGroupBox(QStringLiteral("Action"), this);
    auto *actionLayout = new QGridLayout(action);
    actionLayout->addWidget(new QLabel(QStringLiteral("Identification"), action), 0, 1);
    // Kind k goes in grid row k + 1, because row 0 holds the "Identification" heading. With four
    // kinds this fills rows 1 to 4, which leaves row 5 free for the weights.
    for (size_t k = 0; k < CB_Create.size(); ++k) {
        const EWLWKindDesign &d = EWLWKindDesigns[k];
        CB_Create[k] = new QCheckBox(QLatin1String(d.caption), action);
        CB_Create[k]->setObjectName(QLatin1String(d.check));
        E_Identification[k] = new QLineEdit(QLatin1String(d.descriptor), action);
        E_Identification[k]->setObjectName(QLatin1String(d.edit));
        actionLayout->addWidget(CB_Create[k], int(k) + 1, 0);
        actionLayout->addWidget(E_Identification[k], int(k) + 1, 1);
    }
    FE_EW = weightField(action, "FE_EW");
    FE_LW = weightField(action, "FE_LW");
    auto *weights = new QHBoxLayout;
    weights->addWidget(new QLabel(QStringLiteral("EW Weight"), action));
    weights->addWidget(FE_EW);
    weights->addSpacing(12);
    weights->addWidget(new QLabel(QStringLiteral("LW Weight"), action));
    weights->addWidget(FE_LW);
    weights->addStretch();
    // The weights row spans both columns, below the check box and edit columns.
    actionLayout->addLayout(weights, 5, 0, 1, 2);

    auto *target = new QGroupBox(QStringLiteral("Target"), this);
    RB_VersionCopy = new QRadioButton(QStringLiteral("New &version copy"), target);
    RB_VersionCopy->setObjectName(QStringLiteral("RB_VersionCopy"));
    RB_NewRecord = new QRadioButton(QStringLiteral("&New record"), target);
    RB_NewRecord->setObjectName(QStringLiteral("RB_NewRecord"));
    // Version copy and Suffix are the defaults; readSettings uses the same values as its
    // fallbacks.
    RB_VersionCopy->setChecked(true);
    CB_Prefix = new QCheckBox(QStringLiteral("&Prefix"), target);
    CB_Prefix->setObjectName(QStringLiteral("CB_Prefix"));
    CB_Suffix = new QCheckBox(QStringLiteral("&Suffix"), target);
    CB_Suffix->setObjectName(QStringLiteral("CB_Suffix"));
    CB_Suffix->setChecked(true);
    B_Derive = new QPushButton(QStringLiteral("&Derive series"), target);
    B_Derive->setObjectName(QStringLiteral("B_Derive"));
    auto *targetLayout = new QGridLayout(target);
    targetLayout->addWidget(RB_VersionCopy, 0, 0);
    targetLayout->addWidget(RB_NewRecord, 1, 0);
    targetLayout->addWidget(CB_Prefix, 0, 1);
    targetLayout->addWidget(CB_Suffix, 1, 1);
    targetLayout->addWidget(B_Derive, 2, 0, 1, 2);

    VST_Records = new TRecordListView(this);
    VST_Records->useRecordTreeColumns();
    // Mean values are refused and a dynamic mean does not bring its members: the series
    // come from measured records.
    VST_Records->setDropOptionsSource([] {
        // Starts from the stored drop options and overrides only these two fields, so each drop
        // uses the current stored settings for everything else.
        TRecordDropOptions options = TRecordDropOptions::fromSettings();
        options.acceptMeanValues = false;
        options.getDynMeanContent = false;
        return options;
    });
    VST_Records->setContextMenuPolicy(Qt::ActionsContextMenu);
    A_SelectAll = new QAction(QStringLiteral("Select All"), this);
    A_SelectAll->setObjectName(QStringLiteral("A_SelectAll"));
    A_SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    A_SelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    A_Delete = new QAction(QStringLiteral("Remove selected records"), this);
    A_Delete->setObjectName(QStringLiteral("A_Delete"));
    A_Delete->setShortcut(QKeySequence(Qt::Key_Delete));
    A_Delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    A_FindRecords = new QAction(QStringLiteral("Find records"), this);
    A_FindRecords->setObjectName(QStringLiteral("A_FindRecords"));
    // The project window is read at trigger time through the QPointer, so a destroyed project
    // window is passed as null.
    connect(A_FindRecords, &QAction::triggered, this,
            [this] { OpenRecordSearch(m_projectWindow.data()); });
    for (QAction *a : {A_SelectAll, A_Delete, A_FindRecords})
        VST_Records->addAction(a);
    connect(A_SelectAll, &QAction::triggered, VST_Records, &QTreeView::selectAll);
    connect(A_Delete, &QAction::triggered, this, [this] {
        TDialogCaller caller(this);
        VST_Records->RemoveRecordsFromList(true, true);
    });

    auto *logBox = new QGroupBox(QStringLiteral("Action log"), this);
    VST_Log = new QTreeWidget(logBox);
    VST_Log->setObjectName(QStringLiteral("VST_Log"));
    // Column 0 shows the type icon and keeps the type in Qt::UserRole, column 1 the action and
    // column 2 the message. The widths 28 and 110 size the first two, and the last column
    // stretches.
    VST_Log->setHeaderLabels({QString(), QString(), QStringLiteral("Message")});
    VST_Log->setRootIsDecorated(false);
    VST_Log->setUniformRowHeights(true);
    VST_Log->header()->setStretchLastSection(true);
    VST_Log->setColumnWidth(0, 28);
    VST_Log->setColumnWidth(1, 110);
    auto *logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(VST_Log);

    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));

    auto *settings = new QWidget(this);
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(action);
    settingsLayout->addWidget(target);
    settingsLayout->addStretch();
    // Extra width goes to the record list (stretch 1 on index 0). Extra height is split two parts
    // to the list and settings row, one part to the log.
    auto *middle = new QSplitter(Qt::Horizontal, this);
    middle->addWidget(VST_Records);
    middle->addWidget(settings);
    middle->setStretchFactor(0, 1);
    auto *rows = new QSplitter(Qt::Vertical, this);
    rows->addWidget(middle);
    rows->addWidget(logBox);
    rows->setStretchFactor(0, 2);
    rows->setStretchFactor(1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(B_Close);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(rows, 1);
    layout->addLayout(bottom);
    resize(820, 560);

    // Derive and Select All depend on the list having records, and Delete on having a selection.
    // These two signals keep the three enabled states current.
    connect(VST_Records, &TRecordListView::recordsChanged, this, &TF_EWLW::updateActions);
    connect(VST_Records->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_EWLW::updateActions);
    connect(B_Derive, &QPushButton::clicked, this, &TF_EWLW::Derive);
    // Closing through the button also empties the log. Closing by Escape or the title bar keeps
    // the log.
    connect(B_Close, &QPushButton::clicked, this, [this] {
        VST_Log->clear();
        close();
    });
    // The list starts empty, so Derive, Select All and Delete all start disabled.
    updateActions();
}

TF_EWLW::~TF_EWLW() = default;

// The window is stored as a QObject so that the QPointer clears itself when that object is
// destroyed. A window that is not a QObject is stored as null, and projectWindow then returns
// null.
void TF_EWLW::setProjectWindow(IProjectWindow *window)
{
    m_projectWindow = dynamic_cast<QObject *>(window);
}

IProjectWindow *TF_EWLW::projectWindow() const
{
    // Casts back from the guarded QObject. The result is null once the project window is gone.
    return m_projectWindow ? dynamic_cast<IProjectWindow *>(m_projectWindow.data()) : nullptr;
}

void TF_EWLW::updateActions()
{
    B_Derive->setEnabled(VST_Records->count() > 0);
    A_SelectAll->setEnabled(VST_Records->count() > 0);
    A_Delete->setEnabled(VST_Records->selectionModel()->hasSelection());
}

// Takes a snapshot of the controls for one derivation. create[k] and identification[k] follow the
// same kind order as the check boxes and edits.
TEWLWOptions TF_EWLW::options() const
{
    TEWLWOptions o;
    for (size_t k = 0; k < CB_Create.size(); ++k) {
        o.create[k] = CB_Create[k]->isChecked();
        o.identification[k] = E_Identification[k]->text();
    }
    o.weights.ew = FE_EW->value();
    o.weights.lw = FE_LW->value();
    // The two radio buttons are exclusive, so newRecord is false exactly when a version copy is
    // chosen.
    o.newRecord = RB_NewRecord->isChecked();
    o.prefix = CB_Prefix->isChecked();
    o.suffix = CB_Suffix->isChecked();
    return o;
}

// Appends one row per message, then makes it current and scrolls to it, so the latest message
// stays visible while a derivation is running.
void TF_EWLW::AddLog(const TLogMessage &message)
{
    auto *item = new QTreeWidgetItem(VST_Log);
    item->setIcon(0, logIcon(message.AType));
    item->setData(0, Qt::UserRole, message.AType);
    item->setText(1, message.AAction);
    item->setText(2, message.AMessage);
    VST_Log->setCurrentItem(item);
    VST_Log->scrollToItem(item);
}

// Clears the log and derives from every listed record, not only the selected ones. Messages reach
// AddLog through the callback as they arrive. changed is assigned only when DeriveEWLWSeries
// returns, so if it throws, the guard redraws only the own project window. The own window is
// appended only if it is missing from the list, so no window is redrawn twice.
void TF_EWLW::Derive()
{
    VST_Log->clear();
    QList<IProjectWindow *> changed;
    // Also after an error, the windows whose records changed and this one's redraw.
    const auto redraw = qScopeGuard([&changed, this] {
        IProjectWindow *own = projectWindow();
        if (own && !changed.contains(own))
            changed.append(own);
        for (IProjectWindow *window : std::as_const(changed))
            window->UpdateAll();
    });
    changed = DeriveEWLWSeries(VST_Records->records(), options(),
                               [this](const TLogMessage &m) { AddLog(m); });
}

// The tree columns are copied from the project window on every show. Settings are read only on the
// first show, so later shows keep whatever the user has changed since.
void TF_EWLW::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CopyTreeColumns(projectWindow(), VST_Records);
    if (!m_settingsRead) {
        m_settingsRead = true;
        readSettings();
    }
    updateActions();
}

// Without m_settingsRead, closing a window that was never shown would overwrite the stored values
// with the constructor's defaults.
void TF_EWLW::closeEvent(QCloseEvent *event)
{
    if (m_settingsRead)
        writeSettings();
    event->accept();
}

// The fallbacks for each key match the constructor's defaults, so missing keys leave the form as
// it was built.
void TF_EWLW::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBoundsBesideTree(this, store, QStringLiteral("DeriveEWLW"), projectWindow());
    for (size_t k = 0; k < CB_Create.size(); ++k) {
        const EWLWKindDesign &d = EWLWKindDesigns[k];
        CB_Create[k]->setChecked(store.ReadBool(QLatin1String(d.setting), false));
        E_Identification[k]->setText(store.ReadString(QLatin1String(d.descriptorSetting),
                                                      QLatin1String(d.descriptor)));
    }
    FE_EW->setValue(store.ReadFloat(QStringLiteral("DeriveEWLW_EWFactor"), 1));
    FE_LW->setValue(store.ReadFloat(QStringLiteral("DeriveEWLW_LWFactor"), 1));
    const bool newRecord = store.ReadBool(QStringLiteral("DeriveEWLW_CreateRecord"), false);
    const bool versionCopy = store.ReadBool(QStringLiteral("DeriveEWLW_CreateVersionCopy"), true);
    (newRecord && !versionCopy ? RB_NewRecord : RB_VersionCopy)->setChecked(true);
    CB_Prefix->setChecked(store.ReadBool(QStringLiteral("DeriveEWLW_Prefix"), false));
    CB_Suffix->setChecked(store.ReadBool(QStringLiteral("DeriveEWLW_Suffix"), true));
    store.CloseKey();
}

// Both radio states are written, and since exactly one is checked, the pair always reads back as
// the same choice. The key is closed before Flush.
void TF_EWLW::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, QStringLiteral("DeriveEWLW"));
    for (size_t k = 0; k < CB_Create.size(); ++k) {
        const EWLWKindDesign &d = EWLWKindDesigns[k];
        store.WriteBool(QLatin1String(d.setting), CB_Create[k]->isChecked());
        store.WriteString(QLatin1String(d.descriptorSetting), E_Identification[k]->text());
    }
    store.WriteFloat(QStringLiteral("DeriveEWLW_EWFactor"), FE_EW->value());
    store.WriteFloat(QStringLiteral("DeriveEWLW_LWFactor"), FE_LW->value());
    store.WriteBool(QStringLiteral("DeriveEWLW_CreateVersionCopy"), RB_VersionCopy->isChecked());
    store.WriteBool(QStringLiteral("DeriveEWLW_CreateRecord"), RB_NewRecord->isChecked());
    store.WriteBool(QStringLiteral("DeriveEWLW_Prefix"), CB_Prefix->isChecked());
    store.WriteBool(QStringLiteral("DeriveEWLW_Suffix"), CB_Suffix->isChecked());
    store.CloseKey();
    store.Flush();
}
