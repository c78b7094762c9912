#include "devices/ui/ringacquisitionwindow.h"

#include "base/questions.h"
#include "devices/ui/acquisitionpanels.h"
#include "devices/ui/acquisitionsounds.h"
#include "devices/ui/recordnoteswindow.h"
#include "devices/ui/ringlistmodel.h"
#include "model/dendrodata.h"
#include "model/record.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/helpopener.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int EarlywoodMarkColor = 5887743;
constexpr int LatewoodMarkColor = 28637;

} // namespace

TRingAcquisitionWindow::TRingAcquisitionWindow(IProjectWindow *pf, TRecord *record,
                                               const QString &settingsPrefix, int &sapwoodStart,
                                               QWidget *parent)
    : QDialog(parent), PF(pf), MeasureRecord(record), m_prefix(settingsPrefix),
      m_series(sapwoodStart)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    setMinimumSize(600, 590);
    buildWindow();
    buildActions();
}

TRingAcquisitionWindow::~TRingAcquisitionWindow()
{
    qApp->removeEventFilter(this);
    delete NotesWindow.data();
}

void TRingAcquisitionWindow::buildWindow()
{
    auto *main = new QVBoxLayout(this);
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("AM_Vantrel"));
    main->setMenuBar(MenuBar);
    auto *body = new QHBoxLayout;
    main->addLayout(body, 1);

    P_Left = new QWidget(this);
    P_Left->setObjectName(QStringLiteral("P_Left"));
    P_Left->setFixedWidth(230);
    m_leftLayout = new QVBoxLayout(P_Left);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    L_Ring = new QLabel(QStringLiteral("Ring #"), P_Left);
    L_Ring->setObjectName(QStringLiteral("L_Ring"));
    LCD_Ring = new QLCDNumber(4, P_Left);
    LCD_Ring->setObjectName(QStringLiteral("LCD_Ring"));
    LCD_Ring->setSegmentStyle(QLCDNumber::Flat);
    LCD_Ring->setMinimumHeight(40);
    m_leftLayout->addWidget(L_Ring);
    m_leftLayout->addWidget(LCD_Ring);

    L_Info = new QLabel(QStringLiteral("Info"), P_Left);
    L_Info->setObjectName(QStringLiteral("L_Info"));
    E_Info = new QComboBox(P_Left);
    E_Info->setObjectName(QStringLiteral("E_Info"));
    E_Info->setEditable(true);
    E_Info->setInsertPolicy(QComboBox::NoInsert);
    E_Info->completer()->setCaseSensitivity(Qt::CaseSensitive);
    E_Info->completer()->setCompletionMode(QCompleter::InlineCompletion);
    SB_ClearList = new QToolButton(P_Left);
    SB_ClearList->setObjectName(QStringLiteral("SB_ClearList"));
    // The theme's icon where there is one, else the style's own.
    SB_ClearList->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"),
                                           style()->standardIcon(QStyle::SP_DialogResetButton)));
    SB_ClearList->setToolTip(QStringLiteral("Clear info history"));
    auto *infoRow = new QHBoxLayout;
    infoRow->addWidget(E_Info, 1);
    infoRow->addWidget(SB_ClearList);
    m_leftLayout->addWidget(L_Info);
    m_leftLayout->addLayout(infoRow);

    P_Density = new QLabel(QStringLiteral("Earlywood"), P_Left);
    P_Density->setObjectName(QStringLiteral("P_Density"));
    P_Density->setAlignment(Qt::AlignCenter);
    P_Density->setAutoFillBackground(true);
    P_Density->setMinimumHeight(28);
    m_leftLayout->addWidget(P_Density);
    B_AddMissingRing = MakeAcquisitionButton(QStringLiteral("B_AddMissingRing"),
                                   QStringLiteral("Add Missing Ring"), P_Left);
    m_leftLayout->addWidget(B_AddMissingRing);
    CB_VantrelDensity = new QCheckBox(QStringLiteral("Measure Early/Latewood"), P_Left);
    CB_VantrelDensity->setObjectName(QStringLiteral("CB_VantrelDensity"));
    m_leftLayout->addWidget(CB_VantrelDensity);

    GB_MouseTrigger = new QGroupBox(P_Left);
    GB_MouseTrigger->setObjectName(QStringLiteral("GB_MouseTrigger"));
    auto *mouse = new QVBoxLayout(GB_MouseTrigger);
    BB_Mouse = MakeAcquisitionButton(QStringLiteral("BB_Mouse"),
                           QStringLiteral("Click to trigger, Shift+Click to release"),
                           GB_MouseTrigger);
    BB_Mouse->setMinimumHeight(60);
    // The panel is wide enough for the trigger button's caption in the user's font.
    P_Left->setFixedWidth(
        std::max(230, BB_Mouse->fontMetrics().horizontalAdvance(BB_Mouse->text()) + 60));
    BB_Mouse->setEnabled(false);
    BB_Mouse->installEventFilter(this);
    CB_MouseTrigger = new QCheckBox(QStringLiteral("Mouse trigger"), GB_MouseTrigger);
    CB_MouseTrigger->setObjectName(QStringLiteral("CB_MouseTrigger"));
    mouse->addWidget(BB_Mouse);
    mouse->addWidget(CB_MouseTrigger);
    m_leftLayout->addWidget(GB_MouseTrigger);

    GB_Sapwood = new QGroupBox(QStringLiteral("Sapwood && Pith"), P_Left);
    GB_Sapwood->setObjectName(QStringLiteral("GB_Sapwood"));
    auto *sapwood = new QVBoxLayout(GB_Sapwood);
    CB_Pith = new QCheckBox(QStringLiteral("Pith"), GB_Sapwood);
    CB_Pith->setObjectName(QStringLiteral("CB_Pith"));
    B_SapwoodStart =
        MakeAcquisitionButton(QStringLiteral("B_SapwoodStart"), QStringLiteral("Sapwood Start"), GB_Sapwood);
    B_ResetSapwood =
        MakeAcquisitionButton(QStringLiteral("B_ResetSapwood"), QStringLiteral("Reset Sapwood"), GB_Sapwood);
    sapwood->addWidget(CB_Pith);
    sapwood->addWidget(B_SapwoodStart);
    sapwood->addWidget(B_ResetSapwood);
    m_leftLayout->addWidget(GB_Sapwood);
    m_leftLayout->addStretch(1);
    body->addWidget(P_Left);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("P_Client"));
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    L_DataList = new QLabel(QStringLiteral("Data list"), client);
    L_DataList->setObjectName(QStringLiteral("L_DataList"));
    VSTM = new QTableView(client);
    VSTM->setObjectName(QStringLiteral("VSTM"));
    m_model = new TRingListModel(m_series, VSTM);
    VSTM->setModel(m_model);
    VSTM->setItemDelegate(new TRingListDelegate(VSTM));
    SetUpMeasurementList(VSTM, {60, 70, 70, 171});
    clientLayout->addWidget(L_DataList);
    clientLayout->addWidget(VSTM, 1);

    const TConnectionPanel connection = MakeConnectionPanel(client);
    P_Connect = connection.panel;
    I_Off = connection.off;
    I_On = connection.on;
    L_Com = connection.text;
    clientLayout->addWidget(P_Connect);

    P_Info = new QWidget(client);
    P_Info->setObjectName(QStringLiteral("P_Info"));
    auto *info = new QVBoxLayout(P_Info);
    auto *active = new QLabel(QStringLiteral("Mouse triggering active"), P_Info);
    QFont bold = active->font();
    bold.setBold(true);
    active->setFont(bold);
    info->addWidget(active);
    info->addWidget(
        new QLabel(QStringLiteral("Click with your mouse buttons to trigger measurements."), P_Info));
    auto *stop = new QLabel(QStringLiteral("To stop Mouse triggering hold down the SHIFT key and "
                                           "click or hit ESC on your keyboard"),
                            P_Info);
    stop->setWordWrap(true);
    info->addWidget(stop);
    P_Info->hide();
    clientLayout->addWidget(P_Info);
    body->addWidget(client, 1);

    auto *bottom = new QHBoxLayout;
    B_NotesEditor =
        MakeAcquisitionButton(QStringLiteral("B_NotesEditor"), QStringLiteral("Notes editor"), this);
    B_Ok = MakeAcquisitionButton(QStringLiteral("B_Ok"), QStringLiteral("&Ok"), this);
    B_Cancel = MakeAcquisitionButton(QStringLiteral("B_Cancel"), QStringLiteral("&Cancel"), this);
    bottom->addWidget(B_NotesEditor);
    bottom->addStretch(1);
    bottom->addWidget(B_Ok);
    bottom->addWidget(B_Cancel);
    main->addLayout(bottom);

    QObject::connect(B_Ok, &QPushButton::clicked, this, &TRingAcquisitionWindow::B_OkClick);
    QObject::connect(B_Cancel, &QPushButton::clicked, this,
                     &TRingAcquisitionWindow::requestClose);
    QObject::connect(B_NotesEditor, &QPushButton::clicked, this,
                     &TRingAcquisitionWindow::toggleNotes);
    QObject::connect(B_AddMissingRing, &QPushButton::clicked, this, [this] { AddRing(true); });
    QObject::connect(CB_MouseTrigger, &QCheckBox::toggled, this,
                     &TRingAcquisitionWindow::SetMouseTrigger);
    QObject::connect(CB_VantrelDensity, &QCheckBox::toggled, this,
                     &TRingAcquisitionWindow::densityToggled);
    QObject::connect(CB_Pith, &QCheckBox::toggled, this, &TRingAcquisitionWindow::pithToggled);
    QObject::connect(B_SapwoodStart, &QPushButton::clicked, this,
                     &TRingAcquisitionWindow::setSapwoodStart);
    QObject::connect(B_ResetSapwood, &QPushButton::clicked, this,
                     &TRingAcquisitionWindow::resetSapwood);
    QObject::connect(SB_ClearList, &QToolButton::clicked, this,
                     &TRingAcquisitionWindow::clearInfoHistory);
    QObject::connect(VSTM->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     &TRingAcquisitionWindow::rowSelected);
    QObject::connect(E_Info->lineEdit(), &QLineEdit::returnPressed, this,
                     [this] { storeInfoOfSelectedRow(false); });
    E_Info->lineEdit()->installEventFilter(this);
}

void TRingAcquisitionWindow::buildActions()
{
    const auto add = [this](QMenu *menu, QAction *&action, const char *name, const char *caption,
                            const QKeySequence &key) {
        action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    };
    QMenu *measurements = MenuBar->addMenu(QStringLiteral("&Measurements"));
    add(measurements, A_ResetRingWidth, "A_ResetRingWidth", "Reset ring width",
        QKeySequence(Qt::ALT | Qt::Key_F1));
    add(measurements, A_DeleteLastRing, "A_DeleteLastRing", "Delete last ring",
        QKeySequence(Qt::ALT | Qt::Key_F2));
    add(measurements, A_DeleteAllMeasurements, "A_DeleteAllMeasurements",
        "Delete all measurements", QKeySequence(Qt::ALT | Qt::Key_F10));
    QMenu *edit = MenuBar->addMenu(QStringLiteral("&Edit"));
    add(edit, A_EditHeader, "A_EditHeader", "Header", QKeySequence(Qt::Key_F9));
    A_Setup = MenuBar->addAction(QStringLiteral("Setup"));
    A_Setup->setObjectName(QStringLiteral("A_Setup"));
    A_Help = MenuBar->addAction(QStringLiteral("Help"));
    A_Help->setObjectName(QStringLiteral("A_Help"));
    QObject::connect(A_Help, &QAction::triggered, this, [this] {
        // The pointer must reach the manual.
        SetMouseTrigger(false);
        OpenHelpFor(this);
    });

    QObject::connect(A_ResetRingWidth, &QAction::triggered, this, [this] {
        SetMouseTrigger(false);
        resetRingWidth();
    });
    QObject::connect(A_DeleteLastRing, &QAction::triggered, this,
                     &TRingAcquisitionWindow::deleteLastRing);
    QObject::connect(A_DeleteAllMeasurements, &QAction::triggered, this,
                     &TRingAcquisitionWindow::deleteAllMeasurements);
    QObject::connect(A_EditHeader, &QAction::triggered, this, &TRingAcquisitionWindow::editHeader);
    QObject::connect(A_Setup, &QAction::triggered, this, [this] {
        SetMouseTrigger(false);
        setup();
    });
    A_DeleteLastRing->setEnabled(false);
    A_DeleteAllMeasurements->setEnabled(false);
}

void TRingAcquisitionWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    P_Info->hide();
    NotesWindow = new TF_RecordNotes(this);
    if (MeasureRecord)
        NotesWindow->load(MeasureRecord->Notes);
    readSettings();
    m_series.clear();
    if (m_series.Density())
        m_series.setDensity(false);
    CB_VantrelDensity->blockSignals(true);
    CB_VantrelDensity->setChecked(false);
    CB_VantrelDensity->blockSignals(false);
    if (MeasureRecord && MeasureRecord->DData()) {
        CB_Pith->blockSignals(true);
        CB_Pith->setChecked(MeasureRecord->DData()->Pith);
        CB_Pith->blockSignals(false);
    }
    updateDensityMark();
    setRingNumber(1);
    rebuildList();
    SetMouseTrigger(false);
    // Keys are looked at before the focused control gets them (the Ctrl trigger, Esc).
    qApp->installEventFilter(this);
    startDevice();
}

TWindowBoundsNames TRingAcquisitionWindow::boundsNames() const
{
    return {m_prefix + QStringLiteral("X1"), m_prefix + QStringLiteral("Y1"),
            m_prefix + QStringLiteral("Width"), m_prefix + QStringLiteral("Height")};
}

void TRingAcquisitionWindow::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, boundsNames(), QSize(600, 480));
    RoundedValues = store.ReadBool(m_prefix + QStringLiteral("RoundValues"), true);
    const QStringList history =
        store.ReadString(m_prefix + QStringLiteral("InfoHistory"), QString())
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    E_Info->clear();
    E_Info->addItems(history);
    E_Info->setEditText(QString());
    if (NotesWindow) {
        // Without a kept place the notes open beside the window, a little down and right.
        const QPoint beside = pos() + QPoint(200, 100);
        PlaceWindow(NotesWindow,
                    QRect(store.ReadInteger(QStringLiteral("RecordNotes_X"), beside.x()),
                          store.ReadInteger(QStringLiteral("RecordNotes_Y"), beside.y()),
                          std::max(store.ReadInteger(QStringLiteral("RecordNotes_Width"), 540), 100),
                          std::max(store.ReadInteger(QStringLiteral("RecordNotes_Height"), 460), 80)));
    }
    readDeviceSettings();
}

void TRingAcquisitionWindow::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, boundsNames());
    store.WriteBool(m_prefix + QStringLiteral("RoundValues"), RoundedValues);
    QStringList history;
    for (int i = 0; i < E_Info->count(); ++i)
        history.append(E_Info->itemText(i));
    store.WriteString(m_prefix + QStringLiteral("InfoHistory"), history.join(QStringLiteral("\r\n")));
    if (NotesWindow) {
        WriteWindowBounds(NotesWindow, store,
                          {QStringLiteral("RecordNotes_X"), QStringLiteral("RecordNotes_Y"),
                           QStringLiteral("RecordNotes_Width"), QStringLiteral("RecordNotes_Height")});
    }
    writeDeviceSettings();
    store.Flush();
}

void TRingAcquisitionWindow::beep(TAcquisitionSound sound)
{
    WindowsBeep(sound, soundCard());
}

void TRingAcquisitionWindow::setRingNumber(int number)
{
    LCD_Ring->display(number);
}

void TRingAcquisitionWindow::showConnected(bool connected, const QString &text)
{
    I_On->setVisible(connected);
    I_Off->setVisible(!connected);
    L_Com->setText(text);
}

void TRingAcquisitionWindow::rebuildList()
{
    m_model->rebuild();
    VSTM->setColumnHidden(TRingListModel::LatewoodColumn, !m_series.Density());
    VSTM->scrollToBottom();
    const bool rows = m_series.count() > 0;
    A_DeleteLastRing->setEnabled(rows);
    A_DeleteAllMeasurements->setEnabled(rows);
}

void TRingAcquisitionWindow::updateDensityMark()
{
    P_Density->setVisible(m_series.Density());
    const bool early = m_series.EarlyWood();
    P_Density->setText(early ? QStringLiteral("Earlywood") : QStringLiteral("Latewood"));
    QPalette palette = P_Density->palette();
    palette.setColor(QPalette::Window,
                     wincolor::toQColor(early ? EarlywoodMarkColor : LatewoodMarkColor));
    P_Density->setPalette(palette);
}

void TRingAcquisitionWindow::AddRing(bool forced)
{
    const auto refresh = qScopeGuard([this] {
        rebuildList();
        if (PF)
            PF->UpdateAll();
    });
    const QString info = E_Info->currentText();
    const TRingAddResult result =
        m_series.add(forced ? MissingRingValue : double(MValue), forced, info);
    if (result == TRingAddResult::Refused) {
        beep(TAcquisitionSound::Error);
        return;
    }
    m_changedSinceWrite = true;
    ringBoundary();
    if (result == TRingAddResult::Ring && !info.isEmpty() && E_Info->findText(info) < 0)
        E_Info->addItem(info);
    E_Info->setEditText(QString());
    E_Info->setFocus();
    if (m_series.Density()) {
        setRingNumber(m_series.count());
        updateDensityMark();
        B_Ok->setEnabled(m_series.complete());
    } else {
        setRingNumber(m_series.count() + 1);
        B_Ok->setEnabled(true);
    }
    beep(m_series.count() % 10 == 0 ? TAcquisitionSound::High : TAcquisitionSound::Low);
}

void TRingAcquisitionWindow::densityToggled(bool on)
{
    SetMouseTrigger(false);
    if (m_series.count() > 0) {
        TDialogCaller caller(this);
        if (!Questions().confirm(QStringLiteral(
                "Changing measurement mode.\r\nMeasured data will be lost!\r\nContinue?"))) {
            CB_VantrelDensity->blockSignals(true);
            CB_VantrelDensity->setChecked(!on);
            CB_VantrelDensity->blockSignals(false);
            MValue = 0;
            densityChanged();
            return;
        }
    }
    m_series.setDensity(on);
    m_changedSinceWrite = true;
    updateDensityMark();
    setRingNumber(1);
    B_Ok->setEnabled(true);
    rebuildList();
    MValue = 0;
    densityChanged();
}

void TRingAcquisitionWindow::deleteLastRing()
{
    SetMouseTrigger(false);
    if (m_series.count() == 0)
        return;
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Delete last ring?")))
        return;
    m_series.deleteLast();
    m_changedSinceWrite = true;
    if (m_series.Density()) {
        updateDensityMark();
        B_Ok->setEnabled(true);
    }
    setRingNumber(m_series.count() + 1);
    afterDeleteLastRing();
    rebuildList();
}

void TRingAcquisitionWindow::deleteAllMeasurements()
{
    SetMouseTrigger(false);
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Delete all measurements?")))
        return;
    m_series.clear();
    m_changedSinceWrite = true;
    updateDensityMark();
    B_Ok->setEnabled(true);
    setRingNumber(1);
    MValue = 0;
    densityChanged();
    rebuildList();
}

void TRingAcquisitionWindow::clearInfoHistory()
{
    SetMouseTrigger(false);
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Clear info history list?")))
        return;
    const QString typed = E_Info->currentText();
    E_Info->clear();
    E_Info->setEditText(typed);
}

int TRingAcquisitionWindow::selectedRow() const
{
    const QModelIndexList rows = VSTM->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TRingAcquisitionWindow::setSapwoodStart()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_series.setSapwoodStart(row + 1);
    m_changedSinceWrite = true;
    VSTM->viewport()->update();
}

void TRingAcquisitionWindow::resetSapwood()
{
    SetMouseTrigger(false);
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Reset Sapwood border?")))
        return;
    m_series.setSapwoodStart(-1);
    m_changedSinceWrite = true;
    VSTM->viewport()->update();
}

void TRingAcquisitionWindow::pithToggled(bool on)
{
    if (MeasureRecord && MeasureRecord->DData())
        MeasureRecord->DData()->Pith = on;
    m_changedSinceWrite = true;
}

void TRingAcquisitionWindow::rowSelected()
{
    const int row = selectedRow();
    if (row >= 0 && row < m_series.count())
        E_Info->setEditText(m_series.rings()[size_t(row)].Info);
}

void TRingAcquisitionWindow::storeInfoOfSelectedRow(bool clear)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString text = E_Info->currentText();
    if (m_series.rings()[size_t(row)].Info != text) {
        m_series.setInfo(row, text);
        m_changedSinceWrite = true;
        VSTM->viewport()->update();
    }
    if (clear)
        E_Info->setEditText(QString());
}

void TRingAcquisitionWindow::editHeader()
{
    SetMouseTrigger(false);
    if (!MeasureRecord)
        return;
    if (NotesWindow)
        MeasureRecord->Notes = NotesWindow->notes();
    MeasureRecord->DData()->SapWood = m_series.sapwoodRings();
    if (PF)
        PF->editRecord(MeasureRecord, 1, true);
    if (NotesWindow)
        NotesWindow->load(MeasureRecord->Notes);
    CB_Pith->blockSignals(true);
    CB_Pith->setChecked(MeasureRecord->DData()->Pith);
    CB_Pith->blockSignals(false);
    if (PF)
        PF->UpdateAll();
}

void TRingAcquisitionWindow::toggleNotes()
{
    if (!NotesWindow)
        return;
    NotesWindow->setVisible(!NotesWindow->isVisible());
    if (NotesWindow->isVisible())
        NotesWindow->raise();
}

void TRingAcquisitionWindow::SetMouseTrigger(bool on)
{
    CB_MouseTrigger->blockSignals(true);
    CB_MouseTrigger->setChecked(on);
    CB_MouseTrigger->blockSignals(false);
    BB_Mouse->setEnabled(on);
    P_Info->setVisible(on);
    if (on) {
        BB_Mouse->setCursor(Qt::BlankCursor);
        m_trap.confine(BB_Mouse);
    } else {
        m_trap.release();
        BB_Mouse->unsetCursor();
    }
}

void TRingAcquisitionWindow::mouseButtonPressed(QMouseEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->button() == Qt::LeftButton && (mods & Qt::ShiftModifier)) {
        SetMouseTrigger(false);
        return;
    }
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) &&
        mods == Qt::NoModifier) {
        SetMouseTrigger(true);
        triggerRing();
    }
}

bool TRingAcquisitionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BB_Mouse &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        if (BB_Mouse->isEnabled())
            mouseButtonPressed(static_cast<QMouseEvent *>(event));
        return true;
    }
    if (watched == E_Info->lineEdit() && event->type() == QEvent::FocusOut)
        storeInfoOfSelectedRow(true);
    if (event->type() == QEvent::KeyPress && !m_finished) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (widget && widget->window() == this) {
            // Taken here, so that it is not offered again to the parents. Holding Ctrl down
            // repeats the key: only its press is a trigger.
            if (key->key() == Qt::Key_Control) {
                if (!key->isAutoRepeat())
                    triggerRing();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                SetMouseTrigger(false);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRingAcquisitionWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc releases the mouse trigger; it does not close the window.
    if (event->key() == Qt::Key_Escape) {
        SetMouseTrigger(false);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TRingAcquisitionWindow::writeRecord()
{
    if (!MeasureRecord)
        return;
    m_series.writeTo(*MeasureRecord, daqText(), QDateTime::currentDateTime());
    if (NotesWindow)
        MeasureRecord->Notes = NotesWindow->notes();
    m_written = true;
    m_changedSinceWrite = false;
    if (PF)
        PF->projectChanged();
}

void TRingAcquisitionWindow::B_OkClick()
{
    writeRecord();
    requestClose();
}

void TRingAcquisitionWindow::reject()
{
    requestClose();
}

void TRingAcquisitionWindow::requestClose()
{
    if (m_finished)
        return;
    SetMouseTrigger(false);
    const bool afterOk = m_written;
    TDialogCaller caller(this);
    if (!Questions().confirm(afterOk ? QStringLiteral("Finish data aquisition and save measurements?")
                                     : QStringLiteral("Cancel data aquisition and discard measurements?")))
        return;
    // Rings measured after OK are not lost by finishing.
    if (afterOk && m_changedSinceWrite)
        writeRecord();
    finish(afterOk ? 1 : 2);
}

void TRingAcquisitionWindow::finish(int result)
{
    if (m_finished)
        return;
    m_finished = true;
    qApp->removeEventFilter(this);
    m_trap.release();
    stopDevice();
    writeSettings();
    if (NotesWindow) {
        NotesWindow->close();
        delete NotesWindow.data();
    }
    VSTM->setEnabled(false);
    QDialog::done(result);
}
