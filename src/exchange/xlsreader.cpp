#include "exchange/xlsreader.h"

#include "exchange/formaterror.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <freexl.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace {

// The bounds of the .xls format (BIFF8): larger dimensions come from a damaged file.
constexpr unsigned XlsMaxRows = 65536;
constexpr unsigned XlsMaxColumns = 256;
// A workbook that takes longer than this to read is damaged or crafted.
constexpr int XlsReadSeconds = 60;

QString freexlProblem(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("The file cannot be opened.");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("The workbook needs more memory than there is.");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("The file is no .xls workbook.");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("The workbook's texts are in a character set that cannot be read.");
    default:
        break;
    }
    return QStringLiteral("The .xls workbook is truncated or damaged (error %1).").arg(code);
}

// freexl gives date cells as text, counting days in its own calendar: from 1900-01-01 as
// day 1 (or 1904-01-01 as day 0), every fourth year a leap year. Counting back in the same
// calendar gives the number the workbook stores.
double freexlDayNumber(int year, int month, int day, bool from1904)
{
    const int base = from1904 ? 1904 : 1900;
    const auto leap = [](int y) { return y % 4 == 0; };
    const auto leapYearsBefore = [](long long y) { return y > 0 ? (y - 1) / 4 + 1 : 0; };
    long long days = (long long)(year - base) * 365 + leapYearsBefore(year) - leapYearsBefore(base);
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m < month && m <= 12; ++m)
        days += lengths[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    days += day - 1;
    return double(from1904 ? days : days + 1);
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" as freexl writes them.
std::optional<double> freexlDateValue(const QString &text, bool from1904)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:(\d{4,})-(\d\d)-(\d\d))?\s*(?:(\d\d):(\d\d):(\d\d))?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return std::nullopt;
    double value = 0;
    if (!m.captured(1).isEmpty())
        value = freexlDayNumber(m.captured(1).toInt(), m.captured(2).toInt(),
                                m.captured(3).toInt(), from1904);
    if (!m.captured(4).isEmpty())
        value += (m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 +
                  m.captured(6).toInt()) /
                 86400.0;
    return value;
}

// freexl runs in a child process of its own: a damaged or crafted file that makes it
// read out of bounds, crash or loop ends that process, not the program. The child sends
// what it read through a pipe as a stream of records:
//   'S' name rows columns        a worksheet begins
//   'N' row column value         a number
//   'T' row column text          a text
//   'D' row column text          a date, time or both, as freexl writes them
//   'X' code                     freexl refused the file
//   'E'                          the end
// Integers are 32-bit, numbers 64-bit, texts a 32-bit length and their UTF-8 bytes, all
// in the machine's byte order.
class XlsStreamWriter
{
public:
    explicit XlsStreamWriter(int fd) : m_fd(fd) {}
    ~XlsStreamWriter() { flush(); }

    void tag(char t) { put(&t, 1); }
    void u32(quint32 v) { put(&v, sizeof v); }
    void f64(double v) { put(&v, sizeof v); }
    void text(const char *t)
    {
        const size_t length = t ? std::strlen(t) : 0;
        u32(quint32(length));
        put(t, length);
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n <= 0)
                _exit(3);
            done += size_t(n);
        }
        m_used = 0;
    }

private:
    void put(const void *data, size_t size)
    {
        const char *bytes = static_cast<const char *>(data);
        while (size > 0) {
            if (m_used == sizeof m_buffer)
                flush();
            const size_t n = std::min(size, sizeof m_buffer - m_used);
            std::memcpy(m_buffer + m_used, bytes, n);
            m_used += n;
            bytes += n;
            size -= n;
        }
    }

    int m_fd;
    char m_buffer[65536];
    size_t m_used = 0;
};

// The child's work; it ends the process.
[[noreturn]] void readXlsInChild(int fd, const char *path, qint64 maxCells)
{
    // A crash here is the parent's news, not a crash of the program: no handlers run.
    for (const int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        std::signal(s, SIG_DFL);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    __sanitizer_set_death_callback(nullptr);
#endif
#endif
    {
        XlsStreamWriter out(fd);
        const void *handle = nullptr;
        const int opened = freexl_open(path, &handle);
        unsigned int sheets = 0;
        if (opened != FREEXL_OK || !handle) {
            out.tag('X');
            out.u32(quint32(opened));
        } else if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
            out.tag('X');
            out.u32(quint32(FREEXL_CRAFTED_FILE));
        } else {
            unsigned int info = 0;
            if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
                info == FREEXL_BIFF_OBFUSCATED)
                out.tag('P');
            if (freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK &&
                info == FREEXL_BIFF_DATEMODE_1904)
                out.tag('Y');
            qint64 budget = maxCells;
            for (unsigned short s = 0; s < sheets && budget >= 0; ++s) {
                const char *name = nullptr;
                unsigned int rows = 0;
                unsigned short columns = 0;
                if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK)
                    name = nullptr;
                int result = freexl_select_active_worksheet(handle, s);
                if (result == FREEXL_OK)
                    result = freexl_worksheet_dimensions(handle, &rows, &columns);
                if (result != FREEXL_OK) {
                    out.tag('X');
                    out.u32(quint32(result));
                    break;
                }
                out.tag('S');
                out.text(name);
                out.u32(rows);
                out.u32(columns);
                if (rows > XlsMaxRows || columns > XlsMaxColumns)
                    break;
                for (unsigned int r = 0; r < rows && budget >= 0; ++r) {
                    for (unsigned short c = 0; c < columns && budget >= 0; ++c) {
                        FreeXL_CellValue cell;
                        if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK ||
                            cell.type == FREEXL_CELL_NULL)
                            continue;
                        --budget;
                        switch (cell.type) {
                        case FREEXL_CELL_INT:
                        case FREEXL_CELL_DOUBLE:
                            out.tag('N');
                            out.u32(r);
                            out.u32(c);
                            out.f64(cell.type == FREEXL_CELL_INT ? cell.value.int_value
                                                                 : cell.value.double_value);
                            break;
                        case FREEXL_CELL_DATE:
                        case FREEXL_CELL_DATETIME:
                        case FREEXL_CELL_TIME:
                            out.tag('D');
                            out.u32(r);
                            out.u32(c);
                            out.text(cell.value.text_value);
                            break;
                        default:
                            out.tag('T');
                            out.u32(r);
                            out.u32(c);
                            out.text(cell.value.text_value);
                            break;
                        }
                    }
                }
            }
            out.tag('E');
        }
    }
    _exit(0);
}

// Reads the child's stream; false with the message when it is cut short or wrong.
class XlsStreamReader
{
public:
    explicit XlsStreamReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    bool tag(char *t) { return get(t, 1); }
    bool u32(quint32 *v) { return get(v, sizeof *v); }
    bool f64(double *v) { return get(v, sizeof *v); }
    bool text(QString *t)
    {
        quint32 length = 0;
        if (!u32(&length) || length > quint32(m_bytes.size() - m_at))
            return false;
        *t = QString::fromUtf8(m_bytes.constData() + m_at, qsizetype(length));
        m_at += qsizetype(length);
        return true;
    }

private:
    bool get(void *data, size_t size)
    {
        if (qsizetype(size) > m_bytes.size() - m_at)
            return false;
        std::memcpy(data, m_bytes.constData() + m_at, size);
        m_at += qsizetype(size);
        return true;
    }

    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

// Runs the child and collects its stream; false with the message when it did not end
// well (in time).
bool runXlsChild(const QString &fileName, const TWorkbookLimits &limits, QByteArray *stream,
                 QString *message)
{
    const QByteArray path = QFile::encodeName(fileName);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        *message = QStringLiteral("The .xls workbook cannot be read: no pipe to its reader.");
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        *message = QStringLiteral("The .xls workbook cannot be read: its reader did not start.");
        return false;
    }
    if (child == 0) {
        ::close(pipe[0]);
        readXlsInChild(pipe[1], path.constData(), limits.maxCells);
    }
    ::close(pipe[1]);
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool tooLarge = false;
    char chunk[65536];
    for (;;) {
        const qint64 left = XlsReadSeconds * 1000 - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{pipe[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        const ssize_t n = ::read(pipe[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        stream->append(chunk, qsizetype(n));
        if (stream->size() > limits.maxTotalBytes) {
            tooLarge = true;
            break;
        }
    }
    ::close(pipe[0]);
    if (timedOut || tooLarge)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        *message = QStringLiteral("Reading the .xls workbook took longer than %1 seconds; it is "
                                  "damaged or crafted and is refused.")
                       .arg(XlsReadSeconds);
        return false;
    }
    if (tooLarge) {
        *message = QStringLiteral("The workbook holds more texts and values than can be read; "
                                  "it is refused.");
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *message = QStringLiteral("The .xls workbook is damaged: reading it failed.");
        return false;
    }
    return true;
}

} // namespace

bool DecodeXlsReaderStream(const QByteArray &bytes, TWorkbook &workbook,
                           const TWorkbookLimits &limits, QString *message)
{
    XlsStreamReader in(bytes);
    const QString cut = QStringLiteral("The .xls workbook is damaged: reading it failed.");
    bool from1904 = false;
    qint64 budget = limits.maxCells;
    TWorkbookSheet *sheet = nullptr;
    const auto finishSheet = [&] {
        if (sheet)
            sheet->finish();
    };
    for (;;) {
        char tag = 0;
        if (!in.tag(&tag)) {
            *message = cut;
            return false;
        }
        if (tag == 'E')
            break;
        quint32 row = 0;
        quint32 column = 0;
        switch (tag) {
        case 'X': {
            quint32 code = 0;
            in.u32(&code);
            *message = freexlProblem(int(code));
            return false;
        }
        case 'P':
            *message = QStringLiteral("The workbook is protected by a password; it cannot be "
                                      "read.");
            return false;
        case 'Y':
            from1904 = true;
            continue;
        case 'S': {
            QString name;
            quint32 rows = 0;
            quint32 columns = 0;
            if (!in.text(&name) || !in.u32(&rows) || !in.u32(&columns)) {
                *message = cut;
                return false;
            }
            if (rows > XlsMaxRows || columns > XlsMaxColumns) {
                *message = QStringLiteral("The worksheet \"%1\" claims %2 rows and %3 columns, "
                                          "more than an .xls workbook can hold; the file is "
                                          "damaged.")
                               .arg(name)
                               .arg(rows)
                               .arg(columns);
                return false;
            }
            if (qint64(workbook.Sheets.size()) >= limits.maxSheets) {
                *message = QStringLiteral("The workbook holds more than %1 worksheets; it is "
                                          "refused.")
                               .arg(limits.maxSheets);
                return false;
            }
            finishSheet();
            workbook.Sheets.emplace_back();
            sheet = &workbook.Sheets.back();
            sheet->Name = name;
            continue;
        }
        default:
            break;
        }
        if ((tag != 'N' && tag != 'T' && tag != 'D') || !sheet || !in.u32(&row) ||
            !in.u32(&column) || row >= XlsMaxRows || column >= XlsMaxColumns) {
            *message = cut;
            return false;
        }
        if (--budget < 0) {
            *message = QStringLiteral("The workbook holds more texts and values than can be "
                                      "read; it is refused.");
            return false;
        }
        const int r = int(row) + 1;
        const int c = int(column) + 1;
        double number = 0;
        QString text;
        if (tag == 'N' ? !in.f64(&number) : !in.text(&text)) {
            *message = cut;
            return false;
        }
        if (tag == 'N') {
            sheet->setNumber(r, c, number);
        } else if (tag == 'D') {
            if (const auto value = freexlDateValue(text, from1904))
                sheet->setNumber(r, c, *value);
        } else if (!text.isEmpty()) {
            sheet->setText(r, c, text);
        }
    }
    finishSheet();
    return true;
}

bool ReadXlsFile(const QString &fileName, TWorkbook &workbook, TFormatError *error,
                 const TWorkbookLimits &limits)
{
    workbook = TWorkbook();
    const QString name = QFileInfo(fileName).fileName();
    QString message;
    if (QFileInfo(fileName).size() > limits.maxFileBytes) {
        message = QStringLiteral("The file is larger than %1 MB; it is not read.")
                      .arg(limits.maxFileBytes / (1024 * 1024));
    } else if (QByteArray stream; runXlsChild(fileName, limits, &stream, &message) &&
                                  DecodeXlsReaderStream(stream, workbook, limits, &message)) {
        workbook.FileName = fileName;
        return true;
    }
    workbook = TWorkbook();
    if (error)
        *error = TFormatError(name, 0, message);
    return false;
}
