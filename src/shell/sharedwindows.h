#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>

class IProgress;
class QWidget;
class QDialog;
class TF_ErrorLog;
class TF_Clipboard;
class TF_Progress;
class TF_Progress2;
class TF_YesNoDa;

// The shared tool windows that live for the whole run, one instance each, created at
// start-up in a fixed order. Those whose windows are not built yet stand as empty,
// hidden dialogs carrying their names, so that start-up keeps its order and callers can
// find them by name.
struct TSharedWindows
{
    TF_ErrorLog *errorLog = nullptr;
    TF_Progress2 *progress2 = nullptr;
    TF_YesNoDa *yesNoDa = nullptr;
    TF_Progress *progress = nullptr;
    TF_Clipboard *clipboard = nullptr;
    QList<QWidget *> all; // in creation order

    // Names of the windows in creation order.
    static const QStringList &creationOrder();

    // Creates every window as a child of `owner`. `step` is called after each of the 19
    // windows from F_ProcComm to F_Setup (the splash window's progress).
    void create(QWidget *owner, const std::function<void()> &step);
    QWidget *find(const QString &objectName) const;
};

// The shared windows of this run (set once by start-up; null in tests that build none).
TSharedWindows *SharedWindows();
void SetSharedWindows(TSharedWindows *windows);

// The progress a window reports to: its own when it was given one, else the shared
// progress window, else (tests without shared windows) one that shows nothing.
IProgress &ProgressOrShared(IProgress *own);
