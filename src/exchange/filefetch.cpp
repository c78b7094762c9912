/*
 * Fetches an address asynchronously, either into a QSaveFile or into memory: ftp goes through
 * libcurl on a worker thread, and http(s) through TNetworkCall. FetchFtp fills an FtpTransfer that
 * ftpWrite and ftpProgress share through the libcurl user pointers. It then maps the curl code and
 * the byte counts onto a TNetworkResult and commits the file only on success. TFileFetch starts
 * one of the two paths in its constructor, and both report back on the object's own thread: ftp
 * through a queued call to ftpDone, http through httpDone. end() emits finished once. A shared
 * cancel flag lets cancel() and the destructor stop the worker.
 */
#include "exchange/filefetch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

// What the libcurl callbacks of one FTP fetch share.
struct FtpTransfer
{
    // When set, received bytes go to this file; otherwise they are appended to memory.
    QSaveFile *file = nullptr;
    QByteArray *memory = nullptr;
    qint64 received = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    const std::atomic<bool> *cancelled = nullptr;
    const std::function<void(qint64, qint64)> *progress = nullptr;
};

// Returning less than offered makes libcurl abort; tooLarge and writeFailed let FetchFtp tell why.
// With maxBytes 1000, 900 received and a chunk of 200, the chunk is refused and nothing is
// appended.
size_t ftpWrite(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<FtpTransfer *>(user);
    const qint64 n = qint64(size * count);
    if (t->received + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->file) {
        if (t->file->write(data, n) != n) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->memory->append(data, n);
    }
    t->received += n;
    return size * count;
}

// A non-zero return aborts the transfer, which is how a cancel reaches libcurl. Progress is
// reported only once bytes arrived, with total -1 when no size was announced.
int ftpProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *t = static_cast<FtpTransfer *>(user);
    if (t->cancelled->load())
        return 1;
    if (*t->progress && now > 0)
        (*t->progress)(qint64(now), total > 0 ? qint64(total) : -1);
    return 0;
}

// curl_global_init must run before any easy handle exists; call_once turns every later call, from
// any thread, into a no-op.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds up to whole seconds, at least 1: 1500 ms gives 2, and 0 gives 1.
long wholeSeconds(int ms)
{
    return std::max(1L, long((ms + 999) / 1000));
}

} // namespace

TNetworkResult FetchFtp(const QUrl &url, const QString &localPath, const TNetworkLimits &limits,
                        const std::atomic<bool> &cancelled,
                        const std::function<void(qint64, qint64)> &progress)
{
    TNetworkResult result;
    result.outcome = TNetworkResult::Outcome::Failed;
    if (url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        result.error = QStringLiteral("No ftp:// address.");
        return result;
    }
    // Opening the save file first makes an unwritable path fail before any connection is made.
    std::unique_ptr<QSaveFile> file;
    if (!localPath.isEmpty()) {
        file = std::make_unique<QSaveFile>(localPath);
        if (!file->open(QIODevice::WriteOnly)) {
            result.error = file->errorString();
            return result;
        }
    }
    initCurlOnce();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("The FTP client could not be started.");
        return result;
    }
    FtpTransfer transfer;
    transfer.file = file.get();
    // memory always points at the body, but ftpWrite uses it only when no file is set.
    transfer.memory = &result.body;
    transfer.maxBytes = limits.maxBytes;
    transfer.cancelled = &cancelled;
    transfer.progress = &progress;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // No signals for timeouts, since this runs off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "DORVA5");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(limits.connectTimeoutMs, 1)));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, wholeSeconds(limits.readTimeoutMs));
    // Less than a byte a second for the reading time-out ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, wholeSeconds(limits.readTimeoutMs));
    // libcurl refuses announced sizes over the limit up front; ftpWrite catches unannounced ones.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ftpWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ftpProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The transfer-info callback runs only with progress on, and without it the cancel flag is
    // never polled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_cleanup(curl);
    result.received = transfer.received;
    result.contentLength = announced;

    // A transfer libcurl calls complete still fails if fewer bytes came than announced: 1000
    // announced and 800 received ends in the "cut short" branch.
    if (code == CURLE_OK && (announced < 0 || announced == transfer.received)) {
        result.outcome = TNetworkResult::Outcome::Done;
        // Stands in for an HTTP success so that ok() reads the same for both.
        result.httpStatus = 200;
    } else if (cancelled.load()) {
        result.outcome = TNetworkResult::Outcome::Cancelled;
        result.error = QStringLiteral("Cancelled.");
    } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.outcome = TNetworkResult::Outcome::TooLarge;
        result.error = QStringLiteral("The file is larger than %1 bytes.").arg(limits.maxBytes);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.outcome = TNetworkResult::Outcome::TimedOut;
        result.error = QStringLiteral("The server did not answer in time.");
    } else if (transfer.writeFailed && file) {
        result.error = file->errorString();
    } else if (code == CURLE_OK) {
        result.error = QStringLiteral("The answer was cut short.");
    } else {
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    // QSaveFile replaces the target only on commit, and cancelWriting drops the temporary, so a
    // failed fetch leaves any earlier file as it was.
    if (file) {
        if (result.ok()) {
            if (!file->commit()) {
                result.outcome = TNetworkResult::Outcome::Failed;
                result.error = file->errorString();
            }
        } else {
            file->cancelWriting();
        }
    }
    if (file || !result.ok())
        result.body.clear();
    return result;
}

// Errors found here are reported through end() on a later event-loop turn, so a caller that
// connects to finished after construction still receives it.
TFileFetch::TFileFetch(QNetworkAccessManager &network, const QUrl &url, const QString &localPath,
                       const TNetworkLimits &limits, QObject *parent)
    : QObject(parent), m_localPath(localPath)
{
    if (url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0) {
        m_cancel = std::make_shared<std::atomic<bool>>(false);
        initCurlOnce();
        // The cancel flag is captured by shared pointer. Progress and the result are posted back
        // to this object's thread, and the destructor joins the thread.
        m_ftp = std::thread([this, url, localPath, limits, cancel = m_cancel] {
            const auto progress = [this](qint64 received, qint64 total) {
                QMetaObject::invokeMethod(
                    this, [this, received, total] { emit this->progress(received, total); },
                    Qt::QueuedConnection);
            };
            const TNetworkResult result = FetchFtp(url, localPath, limits, *cancel, progress);
            QMetaObject::invokeMethod(
                this, [this, result] { ftpDone(result); }, Qt::QueuedConnection);
        });
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        m_result.error = QStringLiteral("Only http, https and ftp addresses are fetched.");
        QTimer::singleShot(0, this, &TFileFetch::end);
        return;
    }
    if (!localPath.isEmpty()) {
        m_file = std::make_unique<QSaveFile>(localPath);
        if (!m_file->open(QIODevice::WriteOnly)) {
            m_result.error = m_file->errorString();
            m_file.reset();
            QTimer::singleShot(0, this, &TFileFetch::end);
            return;
        }
    }
    // TNetworkCall writes into m_file when there is one; httpDone commits or discards it.
    m_http = new TNetworkCall(network, NetworkRequestFor(url.toString()), "GET", QByteArray(),
                              limits, m_file.get(), this);
    connect(m_http, &TNetworkCall::progress, this, &TFileFetch::progress);
    connect(m_http, &TNetworkCall::finished, this, &TFileFetch::httpDone);
}

// Sets the flag so the worker's next progress poll aborts libcurl, then waits for it. An
// unfinished http download is discarded.
TFileFetch::~TFileFetch()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_ftp.joinable())
        m_ftp.join();
    // The QPointer is null once the call is gone, so this deletes it only while it still exists.
    delete m_http.data();
    if (m_file)
        m_file->cancelWriting();
}

// The flag stops the FTP worker at its next progress poll; the http call is cancelled directly.
void TFileFetch::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_http)
        m_http->cancel();
}

// Adopts the call's result and commits or drops the file as FetchFtp does.
void TFileFetch::httpDone()
{
    m_result = m_http->result();
    m_http->deleteLater();
    if (m_file) {
        if (m_result.ok()) {
            if (!m_file->commit()) {
                m_result.outcome = TNetworkResult::Outcome::Failed;
                m_result.error = m_file->errorString();
            }
        } else {
            m_file->cancelWriting();
        }
        m_file.reset();
    }
    // A failure without text is described by its status, for example 404.
    if (!m_result.ok() && m_result.error.isEmpty())
        m_result.error =
            QStringLiteral("The server answered with HTTP status %1.").arg(m_result.httpStatus);
    end();
}

void TFileFetch::ftpDone(const TNetworkResult &result)
{
    // The worker posted this as its last act, so join waits only for its lambda to return.
    if (m_ftp.joinable())
        m_ftp.join();
    m_result = result;
    end();
}

// Limits finished to one emission, whichever path gets here.
void TFileFetch::end()
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}
