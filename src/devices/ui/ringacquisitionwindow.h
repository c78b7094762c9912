#pragma once

#include "devices/acquisitiontones.h"
#include "devices/measuredrings.h"
#include "devices/ui/pointertrap.h"

#include <QDialog>
#include <QPointer>

class IProjectWindow;
class QAction;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QMenuBar;
class QPushButton;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TF_RecordNotes;
class TRecord;
class TRingListModel;
struct TWindowBoundsNames;

// What the measuring-table and QuadraCheck windows share: a new record measured ring by
// ring, whole or as earlywood and latewood widths, with ring notes and their history, the
// sapwood start and the pith, a notes window, the Ctrl key and the mouse-trigger button as
// triggers, and OK writing the rings into the record. The windows are shown modally for a
// record that is already in the project's tree: result 1 keeps it, 2 makes the caller take
// it out again.
//
// Only the press of a key counts (an auto-repeated Ctrl adds nothing), nothing sleeps on
// the user-interface thread, and a window closed after OK ends with the record kept and
// holding every ring the list shows.
class TRingAcquisitionWindow : public QDialog
{
    Q_OBJECT
public:
    // sapwoodStart: where the window's kind keeps its sapwood start for the program's run.
    TRingAcquisitionWindow(IProjectWindow *pf, TRecord *record, const QString &settingsPrefix,
                           int &sapwoodStart, QWidget *parent);
    ~TRingAcquisitionWindow() override;

    IProjectWindow *PF = nullptr;
    TRecord *MeasureRecord = nullptr;
    // The current ring width in hundredths of a millimetre.
    float MValue = 0;
    bool RoundedValues = true;

    const TRingSeries &series() const { return m_series; }
    // Sounds through the sound card (else the beeper tones).
    virtual bool soundCard() const = 0;

    // Adds the current width as a ring (forced: a missing ring of width 0).
    void AddRing(bool forced);
    // The record holds what the list shows (OK was given and nothing changed since).
    bool written() const { return m_written && !m_changedSinceWrite; }
    // The pointer is confined to the trigger button (where the window system allows it).
    bool pointerConfined() const { return m_trap.active(); }

    QMenuBar *MenuBar = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;
    QPushButton *B_NotesEditor = nullptr;
    QWidget *P_Left = nullptr;
    QLabel *L_Ring = nullptr;
    QLCDNumber *LCD_Ring = nullptr;
    QLabel *L_Info = nullptr;
    QComboBox *E_Info = nullptr;
    QToolButton *SB_ClearList = nullptr;
    QLabel *P_Density = nullptr;
    QPushButton *B_AddMissingRing = nullptr;
    QGroupBox *GB_MouseTrigger = nullptr;
    QPushButton *BB_Mouse = nullptr;
    QCheckBox *CB_MouseTrigger = nullptr;
    QGroupBox *GB_Sapwood = nullptr;
    QCheckBox *CB_Pith = nullptr;
    QPushButton *B_SapwoodStart = nullptr;
    QPushButton *B_ResetSapwood = nullptr;
    QCheckBox *CB_VantrelDensity = nullptr;
    QLabel *L_DataList = nullptr;
    QTableView *VSTM = nullptr;
    QWidget *P_Connect = nullptr;
    QLabel *L_Com = nullptr;
    QLabel *I_Off = nullptr;
    QLabel *I_On = nullptr;
    QWidget *P_Info = nullptr;
    QAction *A_ResetRingWidth = nullptr;
    QAction *A_DeleteLastRing = nullptr;
    QAction *A_DeleteAllMeasurements = nullptr;
    QAction *A_EditHeader = nullptr;
    QAction *A_Setup = nullptr;
    QAction *A_Help = nullptr;
    QPointer<TF_RecordNotes> NotesWindow;

    // Writes the rings into the record (OK).
    void B_OkClick();
    void SetMouseTrigger(bool on);

protected:
    // The window's own triggers (Ctrl, the mouse-trigger button) ask for a ring.
    virtual void triggerRing() = 0;
    // A ring was added: the current reading is the next ring's start.
    virtual void ringBoundary() {}
    // Header lines "DAQ=" text.
    virtual QString daqText() const = 0;
    // "Reset ring width", "Setup" and what "Delete last ring" does to the device.
    virtual void resetRingWidth() = 0;
    virtual void setup() = 0;
    virtual void afterDeleteLastRing() {}
    // The early/late-wood mode changed (MValue is 0 again).
    virtual void densityChanged() {}
    // Reading and writing the window's own settings, after and before the shared ones.
    virtual void readDeviceSettings() {}
    virtual void writeDeviceSettings() {}
    // The device stops (the window closes).
    virtual void stopDevice() {}
    // The window is shown the first time.
    virtual void startDevice() {}

    // The left panel's layout, for the windows' own controls.
    QVBoxLayout *leftLayout() const { return m_leftLayout; }
    void showConnected(bool connected, const QString &text);
    void rebuildList();
    void beep(TAcquisitionSound sound);
    void setRingNumber(int number);
    const QString &settingsPrefix() const { return m_prefix; }
    TRingSeries &mutableSeries() { return m_series; }

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void buildActions();
    void readSettings();
    void writeSettings();
    TWindowBoundsNames boundsNames() const;
    void writeRecord();
    // Asks the close question; on Yes ends the window (1 after OK, else 2).
    void requestClose();
    void finish(int result);
    void updateDensityMark();
    void densityToggled(bool on);
    void deleteLastRing();
    void deleteAllMeasurements();
    void clearInfoHistory();
    void setSapwoodStart();
    void resetSapwood();
    void pithToggled(bool on);
    void editHeader();
    void toggleNotes();
    void rowSelected();
    void storeInfoOfSelectedRow(bool clear);
    int selectedRow() const;
    void mouseButtonPressed(QMouseEvent *event);

    QString m_prefix;
    TRingSeries m_series;
    TRingListModel *m_model = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    TPointerTrap m_trap;
    bool m_shown = false;
    bool m_finished = false;
    bool m_written = false;
    bool m_changedSinceWrite = false;
};
