#pragma once

#include "devices/counterchip.h"

#include <QString>

// The USB I/O chips reached through the Linux kernel's iowarrior driver. The driver makes
// one device file per chip interface (/dev/usb/iowarrior0, 1, ...): interface 0 carries the
// IO reports that set the ports, interface 1 the special-mode reports. A chip is the pair
// of files with the same serial number. The udev rule in packaging/udev lets the users of
// the desktop open them without root.
class TIOWarriorFinder : public ICounterChipFinder
{
public:
    explicit TIOWarriorFinder(const QString &deviceFolder = QStringLiteral("/dev/usb"));
    std::vector<std::unique_ptr<ICounterChip>> openAll(QStringList &problems) override;

private:
    QString m_folder;
};

// True where the program can reach the measuring table's USB interface (Linux, through the
// kernel's iowarrior driver).
bool CounterInterfaceSupported();
