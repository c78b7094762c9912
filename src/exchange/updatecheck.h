#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class TNetworkCall;

// One product of the maker's version file.
struct TUpdateInfo
{
    QString ProductName;
    int MainVersion = 0;
    int SubVersion = 0;
    int Build = 0;
    // The installer's address (never fetched by this program) and the page about the update.
    QString UpdatePath;
    QString InfoPath;
};

// The product whose entry the check reads.
inline QString UpdateProductName()
{
    return QStringLiteral("DORVA5");
}

// Reads a version file (root "VersionInfo", one child per product with its attributes)
// into `info`: 0 when a child names the product "DORVA5", -1 otherwise (no XML, another
// root, a DTD, no such product; `info` is then empty).
int ParseUpdateInfo(const QByteArray &bytes, TUpdateInfo &info);

// The version file on the maker's server: "/downloads/VersionInfo.xml" below its address.
QString VersionFileAddress(const QString &server);

// Whether the program takes its version information from that address: https, or plain
// http on this machine only (a local mirror).
bool IsTrustedUpdateAddress(const QString &address);

// Whether a page may be opened in the browser: an http(s) address.
bool IsWebPageAddress(const QString &address);

// The check for a newer build: asks the maker's server for the version file (a HEAD, then
// the file itself), compares its build with the program's own and reports each step as a
// line of text. Asynchronous: start() returns at once and `finished` tells the outcome.
// It never downloads or starts an installer.
class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit TUpdateCheck(QObject *parent = nullptr);
    ~TUpdateCheck() override;

    // The address of the version file.
    void setVersionFile(const QString &address) { m_address = address; }
    // The program's own version.
    void setInstalled(int major, int minor, int build);
    void setTimeouts(int connectMs, int readMs);

    void start();
    void cancel();
    bool busy() const { return !m_call.isNull(); }

    const TUpdateInfo &UpdateInfo() const { return m_info; }
    bool IsUpdateAvailable() const { return m_available; }

signals:
    // One line for the state list.
    void stateLine(const QString &line);
    void finished(bool updateAvailable);

private:
    void headDone();
    void getDone();
    void fail(const QString &line);
    void end(bool available);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<TNetworkCall> m_call;
    QString m_address;
    TUpdateInfo m_info;
    int m_major = 0;
    int m_minor = 0;
    int m_build = 0;
    int m_connectMs = 10000;
    int m_readMs = 20000;
    bool m_available = false;
};
