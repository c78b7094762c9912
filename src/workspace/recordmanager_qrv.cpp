// The record manager's commands for the companion image-measuring program.
#include "workspace/recordmanager.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "devices/companionlink.h"
#include "exchange/qrvrecords.h"
#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/qrvfilewindow.h"
#include "model/group.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/treenode.h"
#include "storage/utilities.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"
#include "widgets/sharedwindows.h"
#include "workspace/recordmanagerhost.h"

#include <QFileInfo>

namespace {

TRecord *firstSelectedRecord(const QList<TTreeNode *> &selection, bool plainOnly)
{
    TRecord *r = selection.isEmpty() ? nullptr : GetNodeObjectAs<TRecord>(selection.first());
    if (r && plainOnly && r->IsMeanValue)
        return nullptr;
    return r;
}

const QString QrvFileFilter = QStringLiteral("QRV files (*.qrv *.qrv4 *.QRV *.QRV4)");

} // namespace

void TF_RecordManager::A_OpenWithQRVExecute()
{
    TRecord *record = firstSelectedRecord(selectedNodes(), false);
    if (!record)
        return;
    TCompanionLink *link = CompanionLinkInstance();
    if (link && link->hasClients()) {
        link->TCPIPSendValue(QStringLiteral("OPEN"),
                             {GetHeaderValue(record->Header, QStringLiteral("ImageFile")),
                              QRVPathGUID(*record)});
        return;
    }
    const TDialogCaller caller(this);
    QString file = GetHeaderValue(record->Header, QStringLiteral("ImageFile"));
    if (!QFileInfo(file).isFile()) {
        if (!Questions().confirm(
                QStringLiteral("File %1 cannot be located!\r\nSearch file now?").arg(file)))
            return;
        TFileDialogRequest request;
        request.caption = QStringLiteral("Locate QRV file");
        request.start = file;
        request.filter = QrvFileFilter;
        const QString chosen = FileDialogs().openFile(this, request);
        if (chosen.isEmpty())
            return;
        file = chosen;
        SetHeaderValue(record->Header, QStringLiteral("ImageFile"), file);
        projectChanged();
    }
    // Only pictures and the companion's own files, never a program or a script.
    if (!CompanionOpenable(file))
        return;
    if (OpenWithDesktop)
        OpenWithDesktop(file);
    else
        OpenFileWithSystem(file);
}

bool TF_RecordManager::ReReadFromQRV(TRecord *record)
{
    if (!record)
        return false;
    const TDialogCaller caller(this);
    TQRVReReadHooks hooks;
    hooks.locateFile = [this](const QString &missing) {
        TFileDialogRequest request;
        request.caption = QStringLiteral("Find QRV file");
        request.start = missing;
        request.filter = QrvFileFilter;
        return FileDialogs().openFile(this, request);
    };
    hooks.askDpi = [](const QString &file) { return QRVResolutionAsker()(file); };
    const bool done = ReReadQRVRecord(*record, hooks) == 0;
    if (!done) {
        const QString message =
            QStringLiteral("Reading QRV file %1 failed!")
                .arg(GetHeaderValue(record->Header, QStringLiteral("ImageFile")));
        AddLogEntry(TLogType::Error, message);
        Questions().error(message);
    }
    TProjectChange change;
    change.markChanged = done;
    projectChanged(change);
    return done;
}

void TF_RecordManager::A_QRVReReadExecute()
{
    ReReadFromQRV(firstSelectedRecord(selectedNodes(), true));
}

void TF_RecordManager::PM_AssignToQRVExecute()
{
    TRecord *record = firstSelectedRecord(selectedNodes(), true);
    IProjectWindow *pw = projectWindow();
    if (!record || !pw)
        return;
    std::unique_ptr<TF_AssignToQRV> own;
    TF_AssignToQRV *window = SharedWindowOrOwn<TF_AssignToQRV>(
        QStringLiteral("F_AssignToQRV"), DialogParent(this), own);
    window->setTargetSource([pw] { return pw; });
    window->SelectedRecord = record;
    if (AssignDialogRunner)
        AssignDialogRunner(window);
    else
        window->exec();
    window->SelectedRecord = nullptr;
    window->setTargetSource({});
    UpdateNodes();
}
