#pragma once

#include "devices/serialreadout.h"

#include <QDialog>
#include <QWidget>

class QComboBox;

// The boxes of a serial port's settings: port, baud rate, data bits, parity, stop bits.
// The port box lists the system's ports and takes a typed device path as well (adapters
// and pseudo-terminals the system does not list).
class TSerialSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TSerialSettingsPanel(QWidget *parent = nullptr);

    // Fills the port list again (the system's ports, and the current text kept).
    void refreshPorts();
    void load(const TSerialSettings &settings);
    TSerialSettings settings() const;

    QComboBox *CCB_Port = nullptr;
    QComboBox *CCB_Baudrate = nullptr;
    QComboBox *CCB_Databits = nullptr;
    QComboBox *CCB_Parity = nullptr;
    QComboBox *CCB_Stopbits = nullptr;
};

// The serial port settings on their own, as a dialog (the QuadraCheck window's Setup).
class TSerialPortDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TSerialPortDialog(QWidget *parent = nullptr);
    TSerialSettingsPanel *Panel = nullptr;
};
