#pragma once

#include "exchange/networkcall.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QNetworkAccessManager;
class QSaveFile;

// Fetches an http, https or ftp address, asynchronously: into a file, which is replaced
// only once the whole answer is in (a download cut short, cancelled or refused leaves no
// file and no trace of one), or into memory. FTP goes through libcurl on a worker thread,
// anonymously; http(s) through the network access manager with its certificate checks.
// `finished` tells the end; the result says how it went (ok() when all came).
class TFileFetch : public QObject
{
    Q_OBJECT
public:
    // localPath empty: the answer is kept in result().body.
    TFileFetch(QNetworkAccessManager &network, const QUrl &url, const QString &localPath,
               const TNetworkLimits &limits, QObject *parent = nullptr);
    ~TFileFetch() override;

    void cancel();
    bool isFinished() const { return m_finished; }
    const TNetworkResult &result() const { return m_result; }

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void httpDone();
    void ftpDone(const TNetworkResult &result);
    void end();

    QString m_localPath;
    QPointer<TNetworkCall> m_http;
    std::unique_ptr<QSaveFile> m_file;
    std::thread m_ftp;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    TNetworkResult m_result;
    bool m_finished = false;
};

// The FTP fetch itself, blocking (run on a worker thread): the file or the folder listing
// of an ftp:// address. Written to localPath only when whole; `cancelled` is polled while
// it runs; `progress` is called on the calling thread.
TNetworkResult FetchFtp(const QUrl &url, const QString &localPath, const TNetworkLimits &limits,
                        const std::atomic<bool> &cancelled,
                        const std::function<void(qint64, qint64)> &progress);
