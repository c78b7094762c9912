/*
 * Collects ring positions from a Mitutoyo readout over a serial line and writes them into a
 * record. Frames from TSerialReadout arrive in packetReceived. While any message or input box is
 * open (HoldReadings counts these in m_holding), frames are queued in m_held and replayed in order
 * by releaseHeld once the last box closes. takePacket parses each frame into TMitutoyoSeries,
 * whose state drives the blinking start row (Timer1), the beeps and the table that refresh
 * rebuilds. Settings come from the registry on first show and are written back when finish ends
 * the dialog.
 */
#include "devices/ui/mitutoyowindow.h"

#include "base/questions.h"
#include "devices/ui/acquisitionpanels.h"
#include "devices/ui/acquisitionsounds.h"
#include "devices/ui/ringlistmodel.h"
#include "devices/ui/serialsettingspanel.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

TWindowBoundsNames mitutoyoBoundsNames()
{
    // Registry value names for the window's position and size.
    return {QStringLiteral("MitutoyoX1"), QStringLiteral("MitutoyoY1"),
            QStringLiteral("MitutoyoWidth"), QStringLiteral("MitutoyoHeight")};
}

} // namespace

TF_Mitutoyo::TF_Mitutoyo(IProjectWindow *pf, TRecord *record, QWidget *parent)
    : QDialog(parent), PF(pf), MeasureRecord(record)
{
    setObjectName(QStringLiteral("F_Mitutoyo"));
    setWindowTitle(QStringLiteral("Mitutoyo DMX Series data acquisition"));
    setSizeGripEnabled(true);
    // On OK the typed text is returned; on cancel the passed-in text comes back unchanged, so
    // callers can always store the result.
    InputQuery = [this](const QString &caption, const QString &prompt, const QString &text,
                        bool *ok) {
        QString answer = InputText(this, caption, prompt, ok);
        return *ok ? answer : text;
    };
    // Frames end at CR, and no characters are dropped from them.
    CP = new TSerialReadout('\r', QByteArray(), this);
    CP->setObjectName(QStringLiteral("CP"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    buildWindow();
    connect(CP, &TSerialReadout::frameReceived, this, &TF_Mitutoyo::packetReceived);
    connect(CP, &TSerialReadout::openChanged, this, &TF_Mitutoyo::portOpenChanged);
    connect(CP, &TSerialReadout::lost, this, &TF_Mitutoyo::portLost);
    // Each 500 ms tick flips the blink phase the model paints; refresh starts the timer only while
    // a start position is awaited.
    connect(Timer1, &QTimer::timeout, this, [this] {
        ChangeColor = !ChangeColor;
        m_model->setBlinkOn(ChangeColor);
    });
}

TF_Mitutoyo::~TF_Mitutoyo() = default;

void TF_Mitutoyo::buildWindow()
{
    auto *main = new QVBoxLayout(this);
    PCE = new QStackedWidget(this);
    PCE->setObjectName(QStringLiteral("PCE"));
    main->addWidget(PCE, 1);

    TS_Measurements = new QWidget(PCE);
    TS_Measurements->setObjectName(QStringLiteral("TS_Measurements"));
    auto *measurements = new QHBoxLayout(TS_Measurements);
    auto *listSide = new QVBoxLayout;
    VSTM = new QTableView(TS_Measurements);
    VSTM->setObjectName(QStringLiteral("VSTM"));
    m_model = new TMitutoyoListModel(m_series, VSTM);
    VSTM->setModel(m_model);
    SetUpMeasurementList(VSTM, {60, 90, 90, 186});
    VSTM->setContextMenuPolicy(Qt::CustomContextMenu);
    listSide->addWidget(VSTM, 1);
    const TConnectionPanel connection = MakeConnectionPanel(TS_Measurements);
    P_Connect = connection.panel;
    I_Off = connection.off;
    I_On = connection.on;
    L_Com = connection.text;
    listSide->addWidget(P_Connect);
    measurements->addLayout(listSide, 1);

    auto *side = new QVBoxLayout;
    BB_SetStart = MakeAcquisitionButton(QStringLiteral("BB_SetStart"), QStringLiteral("Set Start position"), TS_Measurements);
    side->addWidget(BB_SetStart);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), TS_Measurements);
    auto *directionRow = new QHBoxLayout(direction);
    SB_Left = new QToolButton(direction);
    SB_Left->setObjectName(QStringLiteral("SB_Left"));
    SB_Left->setArrowType(Qt::LeftArrow);
    SB_Left->setCheckable(true);
    SB_Right = new QToolButton(direction);
    SB_Right->setObjectName(QStringLiteral("SB_Right"));
    SB_Right->setArrowType(Qt::RightArrow);
    SB_Right->setCheckable(true);
    // Right starts checked, and the exclusive group keeps exactly one direction checked.
    SB_Right->setChecked(true);
    auto *directionGroup = new QButtonGroup(direction);
    directionGroup->setExclusive(true);
    directionGroup->addButton(SB_Left);
    directionGroup->addButton(SB_Right);
    directionRow->addWidget(SB_Left);
    directionRow->addWidget(SB_Right);
    side->addWidget(direction);
    auto *settingsGroup = new QGroupBox(QStringLiteral("Settings"), TS_Measurements);
    auto *settingsRow = new QVBoxLayout(settingsGroup);
    BB_Settings = MakeAcquisitionButton(QStringLiteral("BB_Settings"), QStringLiteral("COM Settings"), settingsGroup);
    settingsRow->addWidget(BB_Settings);
    side->addWidget(settingsGroup);
    side->addStretch(1);
    measurements->addLayout(side);
    BAP_Mitutoyo = new QMenu(this);
    BAP_Mitutoyo->setObjectName(QStringLiteral("BAP_Mitutoyo"));
    A_DeleteMeasurement = BAP_Mitutoyo->addAction(QStringLiteral("Delete selected start point/ring"));
    A_DeleteMeasurement->setObjectName(QStringLiteral("A_DeleteMeasurement"));
    A_DeleteAll = BAP_Mitutoyo->addAction(QStringLiteral("Delete all measurement data"));
    A_DeleteAll->setObjectName(QStringLiteral("A_DeleteAll"));
    PCE->addWidget(TS_Measurements);

    TS_Settings = new QWidget(PCE);
    TS_Settings->setObjectName(QStringLiteral("TS_Settings"));
    auto *settings = new QVBoxLayout(TS_Settings);
    auto *interfaceGroup = new QGroupBox(QStringLiteral("Interface"), TS_Settings);
    auto *interfaceLayout = new QVBoxLayout(interfaceGroup);
    Interface = new TSerialSettingsPanel(interfaceGroup);
    interfaceLayout->addWidget(Interface);
    B_Set = MakeAcquisitionButton(QStringLiteral("B_Set"), QStringLiteral("Set"), interfaceGroup);
    interfaceLayout->addWidget(B_Set, 0, Qt::AlignRight);
    settings->addWidget(interfaceGroup);
    auto *raw = new QGroupBox(QStringLiteral("Raw data input"), TS_Settings);
    auto *rawLayout = new QVBoxLayout(raw);
    SB_Test = new QToolButton(raw);
    SB_Test->setObjectName(QStringLiteral("SB_Test"));
    SB_Test->setText(QStringLiteral("Test"));
    SB_Test->setCheckable(true);
    L_Test = new QLabel(QStringLiteral("Trigger measurements. Incoming raw data should read "
                                       "01A+000xx.xx"),
                        raw);
    L_Test->setObjectName(QStringLiteral("L_Test"));
    // The hint is shown only while test mode is on.
    L_Test->hide();
    M_Test = new QPlainTextEdit(raw);
    M_Test->setObjectName(QStringLiteral("M_Test"));
    M_Test->setReadOnly(true);
    rawLayout->addWidget(SB_Test);
    rawLayout->addWidget(L_Test);
    rawLayout->addWidget(M_Test, 1);
    settings->addWidget(raw, 1);
    auto *audio = new QGroupBox(QStringLiteral("Audio signals"), TS_Settings);
    auto *audioLayout = new QVBoxLayout(audio);
    CB_EnableAudio = new QCheckBox(QStringLiteral("Enable Audio signals"), audio);
    CB_EnableAudio->setObjectName(QStringLiteral("CB_EnableAudio"));
    CB_MMAudio = new QCheckBox(QStringLiteral("Use Sound card for beeps"), audio);
    CB_MMAudio->setObjectName(QStringLiteral("CB_MMAudio"));
    audioLayout->addWidget(CB_EnableAudio);
    audioLayout->addWidget(CB_MMAudio);
    settings->addWidget(audio);
    PCE->addWidget(TS_Settings);

    auto *bottom = new QHBoxLayout;
    B_Ok = MakeAcquisitionButton(QStringLiteral("B_Ok"), QStringLiteral("&Ok"), this);
    B_Cancel = MakeAcquisitionButton(QStringLiteral("B_Cancel"), QStringLiteral("&Cancel"), this);
    bottom->addStretch(1);
    bottom->addWidget(B_Ok);
    bottom->addWidget(B_Cancel);
    main->addLayout(bottom);

    connect(B_Ok, &QPushButton::clicked, this, &TF_Mitutoyo::B_OkClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TF_Mitutoyo::B_CancelClick);
    connect(BB_SetStart, &QPushButton::clicked, this, &TF_Mitutoyo::BB_SetStartClick);
    connect(BB_Settings, &QPushButton::clicked, this, &TF_Mitutoyo::BB_SettingsClick);
    connect(B_Set, &QPushButton::clicked, this, &TF_Mitutoyo::B_SetClick);
    connect(SB_Test, &QToolButton::toggled, this, &TF_Mitutoyo::testToggled);
    // Only the first selected row is used; the list allows one row at a time anyway.
    connect(A_DeleteMeasurement, &QAction::triggered, this, [this] {
        const QModelIndexList rows = VSTM->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            deleteMeasurement(rows.first().row());
    });
    connect(A_DeleteAll, &QAction::triggered, this, &TF_Mitutoyo::A_DeleteAllExecute);
    connect(VSTM, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { BAP_Mitutoyo->popup(VSTM->viewport()->mapToGlobal(at)); });
    connect(VSTM, &QTableView::doubleClicked, this, &TF_Mitutoyo::editNote);
}

void TF_Mitutoyo::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, mitutoyoBoundsNames(), QSize(600, 480));
    // The stored port is kept apart from the box so showEvent can decide whether to open it at
    // once.
    SavedMitutoyoPort = store.ReadString(QStringLiteral("MitutoyoPort"), QString());
    TSerialSettings s;
    s.port = SavedMitutoyoPort;
    s.baudRate = store.ReadString(QStringLiteral("MitutoyoBaudrate"), QStringLiteral("2400"));
    s.dataBits = store.ReadString(QStringLiteral("Mitutoyodatabits"), QStringLiteral("8"));
    s.parity = store.ReadString(QStringLiteral("MitutoyoParity"), QStringLiteral("None"));
    s.stopBits = store.ReadString(QStringLiteral("MitutoyoStopBits"), QStringLiteral("1"));
    // Flow control is not stored, so the panel gets the struct's "None".
    Interface->load(s);
    CB_EnableAudio->setChecked(store.ReadBool(QStringLiteral("MitutoyoEnableAudio"), true));
    CB_MMAudio->setChecked(store.ReadBool(QStringLiteral("MitutoyoUseSoundCard"), false));
    const bool left = store.ReadBool(QStringLiteral("MitutoyoDirection"), false);
    // Both buttons are set explicitly so the stored direction holds regardless of which was
    // checked before.
    SB_Left->setChecked(left);
    SB_Right->setChecked(!left);
}

void TF_Mitutoyo::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, mitutoyoBoundsNames());
    const TSerialSettings s = Interface->settings();
    // The open port's name wins over the box text, so a name edited in the box without pressing
    // Set does not replace the port in use.
    store.WriteString(QStringLiteral("MitutoyoPort"), CP->isOpen() ? CP->portName() : s.port);
    store.WriteString(QStringLiteral("MitutoyoBaudrate"), s.baudRate);
    store.WriteString(QStringLiteral("Mitutoyodatabits"), s.dataBits);
    store.WriteString(QStringLiteral("MitutoyoParity"), s.parity);
    store.WriteString(QStringLiteral("MitutoyoStopBits"), s.stopBits);
    store.WriteBool(QStringLiteral("MitutoyoEnableAudio"), CB_EnableAudio->isChecked());
    store.WriteBool(QStringLiteral("MitutoyoUseSoundCard"), CB_MMAudio->isChecked());
    store.WriteBool(QStringLiteral("MitutoyoDirection"), SB_Left->isChecked());
    store.Flush();
}

void TF_Mitutoyo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The set-up below runs on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    readSettings();
    // A start position is never pending when the window opens.
    m_series.cancelStart();
    // Signals are blocked so unchecking does not run testToggled, which would close the port.
    SB_Test->blockSignals(true);
    SB_Test->setChecked(false);
    SB_Test->blockSignals(false);
    L_Test->hide();
    const QStringList ports = AvailableSerialPorts();
    // A stored path (a device the system does not list) counts while it exists.
    const bool stored =
        !SavedMitutoyoPort.isEmpty() &&
        (ports.contains(SavedMitutoyoPort) ||
         (SavedMitutoyoPort.startsWith(QLatin1Char('/')) && QFileInfo::exists(SavedMitutoyoPort)));
    // This attempt fails silently; the settings page is shown instead so the user can choose a
    // port.
    if (stored && openPort(false))
        showPage(TS_Measurements);
    else
        showPage(TS_Settings);
    refresh();
    // The message is posted to run after the window is visible, and the window stays open so a
    // path can be typed.
    if (ports.isEmpty() && !stored) {
        // The port box takes a typed path, so the window stays for it.
        QTimer::singleShot(0, this, [this] {
            tell(QStringLiteral("Can´t find any COM port!\r\nConnect your interface and try again!"));
        });
    }
}

void TF_Mitutoyo::showPage(QWidget *page)
{
    PCE->setCurrentWidget(page);
    const bool measuring = page == TS_Measurements;
    // Ok and Cancel only work on the measurement page; leaving the settings page takes a
    // successful Set.
    B_Ok->setEnabled(measuring);
    B_Cancel->setEnabled(measuring);
}

bool TF_Mitutoyo::openPort(bool tellFailure)
{
    QString error;
    const TSerialSettings s = Interface->settings();
    if (CP->open(s, &error))
        return true;
    // A silent failure (tellFailure false) only returns false, leaving the caller to choose the
    // page.
    if (tellFailure)
        tell(QStringLiteral("COM port cannot be opened!. Please review settings") +
             QStringLiteral("\r\n") + s.port + QStringLiteral(": ") + error);
    return false;
}

// Driven by openChanged, so it follows every open, close and loss of the port.
void TF_Mitutoyo::portOpenChanged(bool open)
{
    I_On->setVisible(open);
    I_Off->setVisible(!open);
    L_Com->setText(open ? CP->portName() + QStringLiteral(" connected") : QStringLiteral("n/c"));
}

// The readout has already closed the port; the series is untouched, so the measured rings stay.
void TF_Mitutoyo::portLost(const QString &message)
{
    tell(QStringLiteral("The connection to the Mitutoyo interface on %1 was lost (%2).\r\n"
                        "The measured rings are kept. Connect the interface and open the port "
                        "again with COM Settings and Set.")
             .arg(CP->portName(), message));
}

void TF_Mitutoyo::testToggled(bool down)
{
    if (down) {
        if (!openPort(true)) {
            // The button is unchecked with signals blocked so this handler is not re-entered for
            // the revert.
            SB_Test->blockSignals(true);
            SB_Test->setChecked(false);
            SB_Test->blockSignals(false);
            return;
        }
        L_Test->show();
    } else {
        L_Test->hide();
        // Leaving test mode closes the port; measuring then needs Set again.
        CP->close();
    }
}

void TF_Mitutoyo::B_SetClick()
{
    // Test mode already holds the port open, and its frames go to the raw view, so Set is refused.
    if (SB_Test->isChecked()) {
        tell(QStringLiteral("Please stop Test mode before activating settings!"));
        return;
    }
    if (!openPort(true))
        return;
    showPage(TS_Measurements);
}

void TF_Mitutoyo::BB_SettingsClick()
{
    // The port is closed while settings are edited, and the port list is reread so newly plugged
    // interfaces appear.
    CP->close();
    Interface->refreshPorts();
    showPage(TS_Settings);
}

void TF_Mitutoyo::beep(TAcquisitionSound sound)
{
    if (CB_EnableAudio->isChecked())
        WindowsBeep(sound, CB_MMAudio->isChecked());
}

TF_Mitutoyo::HoldReadings::HoldReadings(TF_Mitutoyo &window) : m_window(window)
{
    // Holds nest: if editNote holds and tell holds again, the count goes to 2, and only the outer
    // destructor brings it to 0 and releases the queue.
    ++m_window.m_holding;
}

TF_Mitutoyo::HoldReadings::~HoldReadings()
{
    --m_window.m_holding;
    m_window.releaseHeld();
}

void TF_Mitutoyo::releaseHeld()
{
    // A box opened by a held reading holds the rest again; this loop goes on after it.
    if (m_releasing)
        return;
    m_releasing = true;
    const auto done = qScopeGuard([this] { m_releasing = false; });
    // The loop stops when a frame opens a new box (m_holding above 0), when the dialog has
    // finished, or when the queue is empty.
    while (m_holding == 0 && !m_finished && !m_held.isEmpty())
        takePacket(m_held.takeFirst());
}

void TF_Mitutoyo::tell(const QString &message)
{
    // Readings that come while the message is shown are queued until it closes.
    const HoldReadings hold(*this);
    TDialogCaller caller(this);
    Questions().information(message);
}

void TF_Mitutoyo::refresh()
{
    m_model->rebuild();
    if (m_series.waitingForStart())
        Timer1->start();
    else
        Timer1->stop();
    // With no rows last is -1 and nothing is selected.
    const int last = m_series.rowCount() - 1;
    if (last >= 0) {
        VSTM->selectRow(last);
        VSTM->scrollToBottom();
    }
}

void TF_Mitutoyo::packetReceived(const QByteArray &frame)
{
    // A reading that comes while a box is open, or while held ones wait, waits its turn.
    if (m_holding > 0 || !m_held.isEmpty()) {
        m_held.append(frame);
        return;
    }
    takePacket(frame);
}

void TF_Mitutoyo::takePacket(const QByteArray &frame)
{
    if (SB_Test->isChecked()) {
        // In test mode the raw frame is echoed, then bytes not yet cut into frames are dropped so
        // each trigger shows one line; the series is not touched.
        M_Test->appendPlainText(QString::fromLatin1(frame));
        CP->clearInput();
        return;
    }
    // A frame that does not parse is ignored, except that while a start is awaited the table is
    // still refreshed.
    const std::optional<double> position = ParseMitutoyoPosition(frame);
    // The left arrow means positions must decrease from ring to ring.
    const bool decreasing = SB_Left->isChecked();
    if (m_series.waitingForStart()) {
        if (position) {
            m_series.receive(*position, decreasing);
            beep(TAcquisitionSound::High);
        }
        refresh();
        return;
    }
    // Without a start position no ring can be measured, so the reading is refused with an error
    // tone.
    if (m_series.rowCount() == 0) {
        beep(TAcquisitionSound::Error);
        tell(QStringLiteral("You must set a start position first!"));
        return;
    }
    if (!position)
        return;
    switch (m_series.receive(*position, decreasing)) {
    case TMitutoyoSeries::Result::Added:
        // Every tenth ring gets the high tone: ring counts 10, 20 and 30 beep high, the others
        // low.
        beep(m_series.ringCount() % 10 == 0 ? TAcquisitionSound::High : TAcquisitionSound::Low);
        break;
    case TMitutoyoSeries::Result::WrongDirection:
        beep(TAcquisitionSound::Error);
        // The table is refreshed before the box opens so it is current while the message shows.
        refresh();
        tell(QStringLiteral("The same position") +
             (decreasing ? QStringLiteral(" or a position larger than the last position ")
                         : QStringLiteral(" or a position smaller than the last position ")) +
             QStringLiteral("cannot be measured!"));
        return;
    default:
        break;
    }
    refresh();
}

void TF_Mitutoyo::BB_SetStartClick()
{
    m_series.beginStart();
    // The blink starts in its visible phase, and refresh starts the timer because the series now
    // waits for a start.
    ChangeColor = true;
    m_model->setBlinkOn(true);
    refresh();
}

void TF_Mitutoyo::keyPressEvent(QKeyEvent *event)
{
    // Escape only cancels a pending start; it is never passed on, so it does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        if (m_series.waitingForStart()) {
            m_series.cancelStart();
            refresh();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Mitutoyo::editNote(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    // Readings wait while the input box is open, so the row index stays valid until the note is
    // stored.
    const HoldReadings hold(*this);
    bool ok = false;
    const QString note = InputQuery(QStringLiteral("Edit ring information"),
                                    QStringLiteral("Enter ring information"),
                                    m_series.rows()[size_t(row)].Info, &ok);
    if (ok) {
        m_series.setInfo(row, note);
        m_model->rebuild();
    }
}

void TF_Mitutoyo::deleteMeasurement(int row)
{
    // Out-of-range rows, such as -1, are ignored.
    if (row < 0 || row >= m_series.rowCount())
        return;
    // The hold keeps new readings from changing the series while the question is open, so m stays
    // valid.
    const HoldReadings hold(*this);
    const TMyMeasurement &m = m_series.rows()[size_t(row)];
    TDialogCaller caller(this);
    const QString question =
        m.IsStart ? QStringLiteral("Delete Start point and subsequent measurements?")
                  : QStringLiteral("Delete measurement ") + QString::number(m.index) +
                        QStringLiteral("?");
    if (!Questions().confirm(question))
        return;
    m_series.deleteRow(row);
    refresh();
}

void TF_Mitutoyo::A_DeleteAllExecute()
{
    const HoldReadings hold(*this);
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Delete all starting points and measurements?")))
        return;
    m_series.clear();
    refresh();
}

void TF_Mitutoyo::B_CancelClick()
{
    const HoldReadings hold(*this);
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral(
            "Do you want to cancel the data acquisition and delete all measured values?")))
        return;
    // Result 2 marks a cancelled acquisition; finish saves the settings and closes the port.
    finish(2);
}

void TF_Mitutoyo::reject()
{
    // Any other way of rejecting the dialog, such as its close button, asks the same question.
    B_CancelClick();
}

void TF_Mitutoyo::B_OkClick()
{
    // The guard ends the dialog with result 1 on every return, including when there is no record
    // to write.
    const auto end = qScopeGuard([this] { finish(1); });
    CP->close();
    // The rows are reindexed before the rings are written.
    m_series.reIndex();
    if (!MeasureRecord)
        return;
    WriteMeasuredRecord(*MeasureRecord, m_series.measuredRings(), QStringLiteral("Mitutoyo DMX"),
                        QDateTime::currentDateTime());
    if (PF)
        PF->projectChanged();
}

void TF_Mitutoyo::finish(int result)
{
    // Only the first call counts, so a reject after Ok or Cancel does nothing.
    if (m_finished)
        return;
    m_finished = true;
    Timer1->stop();
    // Settings are written while the port may still be open, so on Cancel the name of the port in
    // use is the one stored.
    writeSettings();
    CP->close();
    QDialog::done(result);
}
