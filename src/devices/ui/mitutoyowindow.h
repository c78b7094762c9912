#pragma once

#include "devices/mitutoyoseries.h"
#include "devices/serialreadout.h"
#include "devices/acquisitiontones.h"

#include <QDialog>

#include <functional>

class IProjectWindow;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class TMitutoyoListModel;
class TRecord;
class TSerialSettingsPanel;

// "Mitutoyo DMX Series data acquisition": a new record measured with a Mitutoyo digital
// readout that sends absolute positions over a serial port through a DMX interface. The
// user sets a start position; every position received then ends a ring whose width is the
// distance from the position before it. Readings are framed at their carriage return,
// however the bytes arrive, and keep the decimals they carry; those that come while the
// window asks or tells something are taken, in order, when its box closes. Shown modally for a record
// already in the tree: result 1 keeps it, 2 makes the caller take it out again.
class TF_Mitutoyo : public QDialog
{
    Q_OBJECT
public:
    TF_Mitutoyo(IProjectWindow *pf, TRecord *record, QWidget *parent = nullptr);
    ~TF_Mitutoyo() override;

    IProjectWindow *PF = nullptr;
    TRecord *MeasureRecord = nullptr;
    const TMitutoyoSeries &series() const { return m_series; }

    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;
    QStackedWidget *PCE = nullptr;
    QWidget *TS_Measurements = nullptr;
    QWidget *TS_Settings = nullptr;
    QTableView *VSTM = nullptr;
    QWidget *P_Connect = nullptr;
    QLabel *L_Com = nullptr;
    QLabel *I_Off = nullptr;
    QLabel *I_On = nullptr;
    QPushButton *BB_SetStart = nullptr;
    QToolButton *SB_Right = nullptr;
    QToolButton *SB_Left = nullptr;
    QPushButton *BB_Settings = nullptr;
    QMenu *BAP_Mitutoyo = nullptr;
    QAction *A_DeleteMeasurement = nullptr;
    QAction *A_DeleteAll = nullptr;
    TSerialSettingsPanel *Interface = nullptr;
    QPushButton *B_Set = nullptr;
    QToolButton *SB_Test = nullptr;
    QLabel *L_Test = nullptr;
    QPlainTextEdit *M_Test = nullptr;
    QCheckBox *CB_EnableAudio = nullptr;
    QCheckBox *CB_MMAudio = nullptr;
    TSerialReadout *CP = nullptr;
    QTimer *Timer1 = nullptr;

    // Asks for a ring note (double click); tests answer it.
    std::function<QString(const QString &caption, const QString &prompt, const QString &text,
                          bool *ok)>
        InputQuery;

    void packetReceived(const QByteArray &frame);
    void BB_SetStartClick();
    void B_SetClick();
    void BB_SettingsClick();
    void B_OkClick();
    void B_CancelClick();
    void deleteMeasurement(int row);
    void A_DeleteAllExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void readSettings();
    void writeSettings();
    bool openPort(bool tellFailure);
    void portOpenChanged(bool open);
    void portLost(const QString &message);
    void testToggled(bool down);
    void showPage(QWidget *page);
    void refresh();
    void beep(TAcquisitionSound sound);
    void tell(const QString &message);
    void editNote(const QModelIndex &index);
    void finish(int result);
    // Handles one reading as it comes (or as it is taken from the held ones).
    void takePacket(const QByteArray &frame);
    // Takes the readings held while this window asked something, in the order they came.
    void releaseHeld();

    // While this window asks or tells the user something, readings wait; they are taken
    // when the box closes and the command that asked has done its work.
    class HoldReadings
    {
    public:
        explicit HoldReadings(TF_Mitutoyo &window);
        ~HoldReadings();
        HoldReadings(const HoldReadings &) = delete;
        HoldReadings &operator=(const HoldReadings &) = delete;

    private:
        TF_Mitutoyo &m_window;
    };

    TMitutoyoSeries m_series;
    TMitutoyoListModel *m_model = nullptr;
    QString SavedMitutoyoPort;
    bool ChangeColor = false;
    bool m_shown = false;
    bool m_finished = false;
    QList<QByteArray> m_held;
    int m_holding = 0;
    bool m_releasing = false;
};
