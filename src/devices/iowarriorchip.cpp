/*
 * Finds the USB I/O chips of the kernel's iowarrior driver and wraps each one as a counter chip.
 * On Linux, openAll opens every iowarrior* file in the folder, asks the driver for its
 * information, pairs interface 0 with interface 1 by serial number and product id, and hands each
 * complete pair to a TIOWarriorChip that owns both descriptors. The chip writes port reports to
 * interface 0 and special reports to interface 1, and polls interface 1 for answers. Once any call
 * finds the device lost, the m_gone flag makes every later access fail without touching the files.
 * On other platforms no chip is found.
 */
#include "devices/iowarriorchip.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

TIOWarriorFinder::TIOWarriorFinder(const QString &deviceFolder) : m_folder(deviceFolder) {}

bool CounterInterfaceSupported()
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

#ifdef Q_OS_LINUX

namespace {

// The driver's device information (linux/usb/iowarrior.h), which the distribution's
// user-space headers do not carry.
struct IOWarriorInfo
{
    std::uint32_t vendor;
    std::uint32_t product;
    std::uint8_t serial[9];
    std::uint32_t revision;
    std::uint32_t speed;
    std::uint32_t power;
    std::uint32_t if_num;
    std::uint32_t report_size;
};
// The request number encodes sizeof(IOWarriorInfo), so the struct's field order and sizes must
// match the driver's for the ioctl to work.
constexpr unsigned long IOWarriorGetInfo = _IOR(0xC0, 3, IOWarriorInfo);

// One opened device file of the driver.
struct IOWarriorFile
{
    int fd = -1;
    QString path;
    IOWarriorInfo info{};
    QString serial() const
    {
        // The serial field need not end in a NUL, so strnlen stops at its 9 bytes.
        const auto *s = reinterpret_cast<const char *>(info.serial);
        return QString::fromLatin1(s, int(strnlen(s, sizeof(info.serial))));
    }
};

// The errors that mean the chip was unplugged or shut down; reads and writes also count EIO as a
// loss.
bool deviceGone(int error)
{
    return error == ENODEV || error == ENXIO || error == ESHUTDOWN || error == EPIPE;
}

class TIOWarriorChip : public ICounterChip
{
public:
    // The identity comes from the interface 0 file, and the location names both files.
    TIOWarriorChip(IOWarriorFile io, IOWarriorFile special)
        : m_io(std::move(io)), m_special(std::move(special))
    {
        m_info.productId = int(m_io.info.product);
        m_info.serial = m_io.serial();
        m_info.location = m_io.path + QStringLiteral(", ") + m_special.path;
    }
    // The chip owns both descriptors from here on, so nobody else may close them.
    ~TIOWarriorChip() override
    {
        ::close(m_io.fd);
        ::close(m_special.fd);
    }

    TCounterChipInfo info() const override { return m_info; }

    bool writePorts(std::uint8_t port0, std::uint8_t port1) override
    {
        // The driver takes the report without its id, exactly its report size long.
        std::uint8_t buffer[16] = {port0, port1};
        const size_t size = std::min<size_t>(m_io.info.report_size, sizeof(buffer));
        return writeReport(m_io.fd, buffer, size);
    }

    bool writeSpecial(const TChipReport &report) override
    {
        std::uint8_t buffer[16] = {};
        std::copy(report.begin(), report.end(), buffer);
        const size_t size = std::min<size_t>(m_special.info.report_size, sizeof(buffer));
        return writeReport(m_special.fd, buffer, size);
    }

    TChipReadResult readSpecial(TChipReport &report, int timeoutMs) override
    {
        if (m_gone)
            return TChipReadResult::Gone;
        // The poll is retried after a signal, each time with the whole timeout again.
        pollfd p{m_special.fd, POLLIN, 0};
        int n;
        do {
            n = ::poll(&p, 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        // An error or hangup on the file marks the chip gone for good, and later calls return at
        // once.
        if (n < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            m_gone = true;
            return TChipReadResult::Gone;
        }
        if (n == 0)
            return TChipReadResult::NoData;
        std::uint8_t buffer[16] = {};
        const size_t size = std::min<size_t>(m_special.info.report_size, sizeof(buffer));
        // The file is non-blocking, so a read that finds nothing fails with EAGAIN and counts as
        // no data rather than blocking.
        const ssize_t got = ::read(m_special.fd, buffer, size);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return TChipReadResult::NoData;
            m_gone = deviceGone(errno) || errno == EIO;
            return m_gone ? TChipReadResult::Gone : TChipReadResult::NoData;
        }
        // Only the bytes that came are copied, so the rest of the report keeps what the caller put
        // there; PinReadingFromReport relies on this to tell an empty answer.
        std::copy(buffer, buffer + std::min<size_t>(size_t(got), report.size()), report.begin());
        return TChipReadResult::Ok;
    }

    bool present() const override
    {
        if (m_gone)
            return false;
        IOWarriorInfo info{};
        // The chip counts as present when the driver answers, or when it fails with an error that
        // does not mean a lost device.
        return ::ioctl(m_io.fd, IOWarriorGetInfo, &info) == 0 || !deviceGone(errno);
    }

private:
    bool writeReport(int fd, const std::uint8_t *buffer, size_t size)
    {
        if (m_gone)
            return false;
        ssize_t n;
        do {
            n = ::write(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
        // A report the chip refused is a failed access, not a lost chip; the reading it
        // belongs to comes back without data.
        if (n < 0 && (deviceGone(errno) || errno == EIO))
            m_gone = true;
        // Only a lost chip makes the write return false.
        return !m_gone;
    }

    IOWarriorFile m_io;
    IOWarriorFile m_special;
    TCounterChipInfo m_info;
    bool m_gone = false;
};

// Turns the errno of a failed open into a message for the user: permission, busy, or any other
// error.
QString openProblem(const QString &path, int error)
{
    if (error == EACCES || error == EPERM) {
        return QStringLiteral(
                   "The USB interface %1 is there, but this user may not open it (%2). "
                   "Install the udev rule of the program (packaging/udev) and plug the "
                   "interface in again.")
            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (error == EBUSY) {
        return QStringLiteral("The USB interface %1 is in use by another program.").arg(path);
    }
    return QStringLiteral("The USB interface %1 cannot be opened (%2).")
        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

std::vector<std::unique_ptr<ICounterChip>> TIOWarriorFinder::openAll(QStringList &problems)
{
    std::vector<std::unique_ptr<ICounterChip>> chips;
    const QDir folder(m_folder);
    // QDir::System is needed for device files to be listed.
    QStringList names = folder.entryList({QStringLiteral("iowarrior*")}, QDir::System);
    // iowarrior2 before iowarrior10.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Shorter names sort first, then equal lengths alphabetically: "iowarrior2" (10
        // characters) comes before "iowarrior10" (11).
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // Interface 0 and 1 of each chip, by serial number.
    std::map<QString, std::pair<IOWarriorFile, IOWarriorFile>> bySerial;
    std::vector<QString> order;
    for (const QString &name : names) {
        IOWarriorFile file;
        file.path = folder.filePath(name);
        // O_NONBLOCK keeps readSpecial's read from blocking when poll reported data that is no
        // longer there.
        file.fd = ::open(QFile::encodeName(file.path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0) {
            problems.append(openProblem(file.path, errno));
            continue;
        }
        // A file without driver information, with an interface above 1, or with an empty report
        // size is closed quietly, without a problem entry.
        if (::ioctl(file.fd, IOWarriorGetInfo, &file.info) != 0 || file.info.if_num > 1 ||
            file.info.report_size == 0) {
            ::close(file.fd);
            continue;
        }
        // Serial and product id together form the key, so chips of different products with the
        // same serial stay apart.
        const QString key = file.serial() + QLatin1Char('/') + QString::number(file.info.product);
        auto &pair = bySerial[key];
        // order keeps the first sighting of each key, so chips come out in file-name order rather
        // than in the map's key order.
        if (std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(key);
        IOWarriorFile &slot = file.info.if_num == 0 ? pair.first : pair.second;
        // A second file for the same interface replaces the first, whose descriptor is closed.
        if (slot.fd >= 0)
            ::close(slot.fd);
        slot = file;
    }
    for (const QString &key : order) {
        auto &[io, special] = bySerial[key];
        // Only chips with both interfaces are used; the open half of an incomplete pair is closed.
        if (io.fd >= 0 && special.fd >= 0) {
            chips.push_back(std::make_unique<TIOWarriorChip>(io, special));
        } else {
            if (io.fd >= 0)
                ::close(io.fd);
            if (special.fd >= 0)
                ::close(special.fd);
        }
    }
    return chips;
}

#else

// Without the driver there are no chips and no problems to report.
std::vector<std::unique_ptr<ICounterChip>> TIOWarriorFinder::openAll(QStringList &)
{
    return {};
}

#endif
