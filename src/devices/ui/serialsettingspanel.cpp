/*
 * Builds a form of five combo boxes for a serial port's settings and moves values between them and
 * TSerialSettings: load selects each stored text, settings reads the current texts back. The
 * constructor fills the port list before loading the default settings, so a listed port can be
 * picked by index. TSerialPortDialog only wraps one panel with OK and Cancel, and its result comes
 * from accept or reject.
 */
#include "devices/ui/serialsettingspanel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

QComboBox *settingsBox(QWidget *parent, const char *name, const QStringList &items, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

void selectText(QComboBox *box, const QString &text)
{
    // An empty setting leaves the box on its current item. Text found in the list selects that
    // item; text not found is typed into editable boxes only, so only the port box takes unlisted
    // paths and the others keep their item.
    if (text.isEmpty())
        return;
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else if (box->isEditable())
        box->setEditText(text);
}

} // namespace

TSerialSettingsPanel::TSerialSettingsPanel(QWidget *parent) : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    CCB_Port = settingsBox(this, "CCB_Port", {}, true);
    CCB_Port->setToolTip(QStringLiteral("A port of the list, or the path of a serial device"));
    CCB_Baudrate = settingsBox(this, "CCB_Baudrate", TSerialSettings::baudRates(), false);
    CCB_Databits = settingsBox(this, "CCB_Databits", TSerialSettings::dataBitsChoices(), false);
    CCB_Parity = settingsBox(this, "CCB_Parity", TSerialSettings::parities(), false);
    CCB_Stopbits = settingsBox(this, "CCB_Stopbits", TSerialSettings::stopBitsChoices(), false);
    form->addRow(QStringLiteral("COM port"), CCB_Port);
    form->addRow(QStringLiteral("Baud rate"), CCB_Baudrate);
    form->addRow(QStringLiteral("Data bits"), CCB_Databits);
    form->addRow(QStringLiteral("Parity"), CCB_Parity);
    form->addRow(QStringLiteral("Stop bits"), CCB_Stopbits);
    refreshPorts();
    load(TSerialSettings());
}

void TSerialSettingsPanel::refreshPorts()
{
    // clear() drops the typed text, so it is kept and put back even when that port is no longer
    // listed.
    const QString current = CCB_Port->currentText();
    CCB_Port->clear();
    CCB_Port->addItems(AvailableSerialPorts());
    CCB_Port->setEditText(current);
}

void TSerialSettingsPanel::load(const TSerialSettings &s)
{
    selectText(CCB_Port, s.port);
    selectText(CCB_Baudrate, s.baudRate);
    selectText(CCB_Databits, s.dataBits);
    selectText(CCB_Parity, s.parity);
    selectText(CCB_Stopbits, s.stopBits);
}

TSerialSettings TSerialSettingsPanel::settings() const
{
    TSerialSettings s;
    // Only the port is trimmed: it is the one box that takes typed text, where stray spaces would
    // spoil the path.
    s.port = CCB_Port->currentText().trimmed();
    s.baudRate = CCB_Baudrate->currentText();
    s.dataBits = CCB_Databits->currentText();
    s.parity = CCB_Parity->currentText();
    s.stopBits = CCB_Stopbits->currentText();
    return s;
}

TSerialPortDialog::TSerialPortDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SerialPort"));
    setWindowTitle(QStringLiteral("Serial port"));
    // Room for a typed device path and for the title.
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    Panel = new TSerialSettingsPanel(this);
    layout->addWidget(Panel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
