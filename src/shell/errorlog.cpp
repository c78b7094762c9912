#include "shell/errorlog.h"

#include "base/questions.h"
#include "shell/errorlogmodel.h"
#include "widgets/altletters.h"
#include "widgets/filedialogs.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <QTreeView>
#include <QVBoxLayout>

TF_ErrorLog::TF_ErrorLog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_ErrorLog"));
    setWindowTitle(QStringLiteral("Log"));
    resize(540, 100);
    PlaceOnFirstShow(this);

    m_model = new TErrorLogModel(this);
    VST_Log = new QTreeView(this);
    VST_Log->setObjectName(QStringLiteral("VST_Log"));
    VST_Log->setModel(m_model);
    VST_Log->setRootIsDecorated(false);
    VST_Log->setUniformRowHeights(true);
    VST_Log->setSelectionMode(QAbstractItemView::SingleSelection);
    VST_Log->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_Log->header()->setStretchLastSection(true);
    VST_Log->setColumnWidth(0, 25);
    VST_Log->setColumnWidth(1, 100);
    VST_Log->setContextMenuPolicy(Qt::CustomContextMenu);

    PM_Log = new QMenu(this);
    PM_Log->setObjectName(QStringLiteral("PM_Log"));
    PM_Log->addAction(QStringLiteral("&Save log"), this, &TF_ErrorLog::SaveLog);
    PM_Log->addAction(QStringLiteral("&Clear"), this, &TF_ErrorLog::ClearLog);
    connect(VST_Log, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PM_Log->popup(VST_Log->viewport()->mapToGlobal(pos)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VST_Log);
}

void TF_ErrorLog::AddLog(QObject *, int type, const QString &message)
{
    m_model->append({type, QDateTime::currentDateTime(), message});
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    VST_Log->selectionModel()->select(
        last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    VST_Log->setCurrentIndex(last);
    VST_Log->scrollTo(last, QAbstractItemView::EnsureVisible);
}

void TF_ErrorLog::Error(QObject *project, const QString &message, bool displayErrorDialog)
{
    AddLog(project, 0, message);
    if (displayErrorDialog)
        Questions().error(message);
}

void TF_ErrorLog::SaveLog()
{
    TFileDialogRequest request;
    request.filter = QStringLiteral("Text files (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = FileDialogs().saveFile(this, request);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(m_model->toText().toUtf8()) < 0 || !file.commit()) {
        Questions().error(QStringLiteral("An error occured while saving to ") + path);
    }
}

void TF_ErrorLog::ClearLog()
{
    if (Questions().confirm(QStringLiteral("Clear log?")))
        m_model->clear();
}
