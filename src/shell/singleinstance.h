#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running program per user. The first start listens on a local socket in the user's
// runtime folder; a second start hands its command-line arguments over as a list, with
// the folder it was started in (its relative paths mean something there only), and
// ends. The receiver decides what the arguments may open.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The socket name for this user (a path in the runtime folder).
    static QString serverName();

    // Sends the arguments and the working folder to a running instance; true when one
    // took them.
    static bool handOver(const QStringList &arguments, const QString &name = serverName(),
                         const QString &workingDirectory = currentDirectory());
    static QString currentDirectory();
    // Starts listening; false when another instance is listening already.
    bool listen(const QString &name = serverName());

signals:
    // A second start's arguments, as it gave them, and the folder it was started in.
    void argumentsReceived(const QStringList &arguments, const QString &workingDirectory);

private:
    void readConnection();
    QLocalServer *m_server = nullptr;
};
