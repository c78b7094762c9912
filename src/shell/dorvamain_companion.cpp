// The main window's side of the link with the companion image-measuring program: the
// server's life, the notices it sends and the blocks it receives.
#include "shell/dorvamain.h"

#include "devices/companionlink.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

// Whether a block's image file and path GUID name the record (either is enough).
bool namesRecord(const TRecord *record, const TCompanionRequest &request)
{
    if (!record)
        return false;
    return (!request.guid.isEmpty() && QRVPathGUID(*record) == request.guid) ||
           (!request.imageFile.isEmpty() &&
            GetHeaderValue(record->Header, QStringLiteral("ImageFile"))
                    .compare(request.imageFile, Qt::CaseInsensitive) == 0);
}

// The project windows in the main window's order of child windows, print windows left out.
QList<TF_Project *> companionProjectWindows(QMdiArea *mdi)
{
    QList<TF_Project *> out;
    for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::CreationOrder)) {
        auto *window = qobject_cast<TF_Project *>(sub->widget());
        if (window && !window->IsPrintProject)
            out.append(window);
    }
    return out;
}

} // namespace

void TF_DORVAMain::createCompanionLink()
{
    ServerSocket = new TCompanionLink(this);
    ServerSocket->setObjectName(QStringLiteral("ServerSocket"));
    SetCompanionLinkInstance(ServerSocket);
    connect(ServerSocket, &TCompanionLink::requestReceived, this,
            &TF_DORVAMain::ServerSocketClientRead);
    connect(T_QRVKeepAlive, &QTimer::timeout, this, &TF_DORVAMain::T_QRVKeepAliveTimer);
    connect(ServerSocket, &TCompanionLink::connectionsChanged, this,
            &TF_DORVAMain::followCompanionConnections);
}

void TF_DORVAMain::followCompanionConnections()
{
    if (!m_keepAliveDue || !ServerSocket->hasClients())
        T_QRVKeepAlive->stop();
    else if (!T_QRVKeepAlive->isActive())
        T_QRVKeepAlive->start();
}

void TF_DORVAMain::restartCompanionLink()
{
    ServerSocket->close();
    const TGlobalSettings &s = Globals().Settings;
    if (!s.QRVRewire_Active)
        return;
    TCompanionLinkConfig config;
    config.port = quint16(s.clampedQRVRewireTCPPort());
    config.allowAnyIP = s.QRVRewire_AllowAnyIP;
    config.token = s.QRVRewire_Token;
    ServerSocket->open(config);
}

void TF_DORVAMain::SendRefSamNotice(TF_Project *window)
{
    if (window)
        window->sendRefSamNotice();
}

void TF_DORVAMain::T_QRVKeepAliveTimer()
{
    if (!Globals().Settings.QRVRewire_Active || !ServerSocket->hasClients())
        return;
    SendRefSamNotice(ActiveProjectForm());
}

void TF_DORVAMain::ServerSocketClientRead(const TCompanionRequest &request)
{
    const QList<TF_Project *> windows = companionProjectWindows(mdiArea());
    if (request.command == QLatin1String("REQUESTUPDATE")) {
        if (!Globals().Settings.QRVRewire_Active)
            return;
        // One notice per project window, paced as the companion program expects them,
        // without holding up the program meanwhile.
        QList<QByteArray> blocks;
        for (TF_Project *window : windows)
            blocks.append(
                TCompanionLink::block(QStringLiteral("REFSAM"), RefSamValues(*window->Project())));
        ServerSocket->sendPaced(blocks, 200);
    } else if (request.command == QLatin1String("SETPOS")) {
        for (TF_Project *window : windows) {
            const TProject *project = window->Project();
            if (project->Sample &&
                (namesRecord(project->Sample, request) || namesRecord(project->Reference, request)))
                window->UpdateAll();
        }
    } else if (request.command == QLatin1String("RELOAD")) {
        // Re-reading may ask (a moved file): a window may close meanwhile.
        QList<QPointer<TF_Project>> guarded;
        for (TF_Project *window : windows)
            guarded.append(window);
        // Every record of the path is read again (a path imported twice feeds two); each is
        // found anew by its own GUID, which finds nothing once it is gone.
        for (const QPointer<TF_Project> &window : std::as_const(guarded)) {
            if (!window)
                continue;
            QStringList named;
            for (const TRecord *record : window->Project()->Tree().RecordsByQRVSignature(
                     request.imageFile, request.guid))
                named.append(record->GUID);
            for (const QString &guid : std::as_const(named)) {
                if (!window || !window->RecMan)
                    break;
                if (TRecord *record = window->Project()->Tree().GetRecordByGUID(guid))
                    window->RecMan->ReReadFromQRV(record);
            }
        }
    }
}
