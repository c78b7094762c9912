#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace testsupport {

// An anonymous FTP server on 127.0.0.1 serving a folder read-only (python3-pyftpdlib), for
// the life of the object. `bytesPerSecond` > 0 slows its transfers down to that rate.
class LocalFtpServer
{
public:
    explicit LocalFtpServer(const QString &root, int bytesPerSecond = 0)
    {
        static const char *script = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1])
class Handler(FTPHandler):
    pass
Handler.authorizer = authorizer
limit = int(sys.argv[2])
if limit > 0:
    class Slow(ThrottledDTPHandler):
        write_limit = limit
    Handler.dtp_handler = Slow
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";
        // Debian's own interpreter, which has the package, before any other on the path.
        const QString system = QStringLiteral("/usr/bin/python3");
        m_process.setProgram(QFileInfo::exists(system) ? system : QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral("-c"), QString::fromLatin1(script), root,
                                QString::number(bytesPerSecond)});
        m_process.start();
        if (!m_process.waitForStarted(20000))
            return;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(20000);
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~LocalFtpServer() { stop(); }
    LocalFtpServer(const LocalFtpServer &) = delete;
    LocalFtpServer &operator=(const LocalFtpServer &) = delete;

    bool running() const { return m_port > 0 && m_process.state() == QProcess::Running; }
    // "ftp://127.0.0.1:<port>"
    QString address() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(m_port); }
    // Ends the server at once, in the middle of whatever it is sending.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(20000);
        }
    }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace testsupport
