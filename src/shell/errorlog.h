#pragma once

#include <QWidget>

class QMenu;
class QTreeView;
class TErrorLogModel;
class QObject;

// The system message log window ("Log"): the journal of errors and notable events of
// this run, in memory only. Every unhandled exception ends here as an error entry.
class TF_ErrorLog : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ErrorLog(QWidget *parent = nullptr);

    // Appends an entry stamped now, selects it and scrolls it into view. The project
    // window argument is accepted and not kept.
    void AddLog(QObject *project, int type, const QString &message);
    // An error entry; with displayErrorDialog, also an error box with the message.
    void Error(QObject *project, const QString &message, bool displayErrorDialog);

    // "&Save log" and "&Clear" of the list's pop-up menu.
    void SaveLog();
    void ClearLog();

    TErrorLogModel *model() const { return m_model; }
    QTreeView *VST_Log = nullptr;
    QMenu *PM_Log = nullptr;

private:
    TErrorLogModel *m_model = nullptr;
};
