#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running program per user. The first start listens on a local socket in the user's
// runtime folder; a second start hands its command-line arguments over as a list (never
// a joined string) and ends. The receiver decides what each argument may open.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The socket name for this user (a path in the runtime folder).
    static QString serverName();

    // Sends the arguments to a running instance; true when one took them.
    static bool handOver(const QStringList &arguments, const QString &name = serverName());
    // Starts listening; false when another instance is listening already.
    bool listen(const QString &name = serverName());

signals:
    // A second start's arguments, as it gave them.
    void argumentsReceived(const QStringList &arguments);

private:
    void readConnection();
    QLocalServer *m_server = nullptr;
};
