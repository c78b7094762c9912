/*
 * Builds the program-wide tool windows in the order creationOrder gives, making real windows for
 * the six names it recognises (error log, both progress windows, the yes/no dialog, clipboard and
 * undo) and hidden, named QDialog placeholders for the rest. Each window is parented to the owner
 * and appended to `all`, so find can look any of them up by object name. A global pointer set
 * through SetSharedWindows gives other code access to the set. ProgressOrShared picks a progress
 * sink from these.
 */
#include "shell/sharedwindows.h"

#include "shell/clipboardwindow.h"
#include "shell/errorlog.h"
#include "storage/ui/busywindow.h"
#include "storage/ui/progresswindow.h"
#include "storage/ui/yesnodadialog.h"

#include <QDialog>

namespace {
TSharedWindows *g_shared = nullptr;

// The placeholder is a Qt child of `owner`, so it is deleted with it. Hiding it keeps a parented
// dialog from ever appearing on screen.
QWidget *emptyShell(QWidget *owner, const QString &name)
{
    auto *dialog = new QDialog(owner);
    dialog->setObjectName(name);
    dialog->hide();
    return dialog;
}
} // namespace

const QStringList &TSharedWindows::creationOrder()
{
    static const QStringList names{
        QStringLiteral("F_MissingRings"),      QStringLiteral("F_CheckForUpdates"),
        QStringLiteral("F_ProcComm"),          QStringLiteral("F_SelGroup"),
        QStringLiteral("F_ImportTellervo"),    QStringLiteral("F_AssignToQRV"),
        QStringLiteral("F_Monitoring"),        QStringLiteral("F_EditNotes"),
        QStringLiteral("F_Undo"),              QStringLiteral("F_CGMV"),
        QStringLiteral("F_VersionControl"),    QStringLiteral("F_CreateRecord"),
        QStringLiteral("F_EnterPassword"),     QStringLiteral("F_SetPassword"),
        QStringLiteral("F_Clipboard"),         QStringLiteral("F_SearchRecords"),
        QStringLiteral("F_ErrorLog"),          QStringLiteral("F_Progress2"),
        QStringLiteral("F_YesNoDa"),           QStringLiteral("F_Progress"),
        QStringLiteral("F_Setup"),             QStringLiteral("F_EditHeaderTemplates")};
    return names;
}

void TSharedWindows::create(QWidget *owner, const std::function<void()> &step)
{
    const QStringList &names = creationOrder();
    // With the list as it stands, F_ProcComm is index 2 and F_Setup index 20, so step runs for
    // indices 2..20, which is 19 calls. A missing name gives -1 from indexOf: as the first bound
    // it steps from index 0, and as the last bound it stops every step.
    const int firstStepped = int(names.indexOf(QStringLiteral("F_ProcComm")));
    const int lastStepped = int(names.indexOf(QStringLiteral("F_Setup")));
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QWidget *w = nullptr;
        if (name == QLatin1String("F_ErrorLog")) {
            errorLog = new TF_ErrorLog(owner);
            w = errorLog;
        } else if (name == QLatin1String("F_Progress2")) {
            progress2 = new TF_Progress2(owner);
            w = progress2;
        } else if (name == QLatin1String("F_YesNoDa")) {
            yesNoDa = new TF_YesNoDa(owner);
            w = yesNoDa;
        } else if (name == QLatin1String("F_Progress")) {
            progress = new TF_Progress(owner);
            w = progress;
        } else if (name == QLatin1String("F_Clipboard")) {
            clipboard = new TF_Clipboard(TRecordClipboard::Mode::Clipboard, owner);
            w = clipboard;
        } else if (name == QLatin1String("F_Undo")) {
            // The undo window is kept only in `all`, not in a field of its own.
            w = new TF_Clipboard(TRecordClipboard::Mode::Undo, owner);
        } else {
            w = emptyShell(owner, name);
        }
        // Every branch sets `w`, so `all` holds no nulls and keeps the same indices as
        // creationOrder.
        all.append(w);
        if (step && i >= firstStepped && i <= lastStepped)
            step();
    }
}

QWidget *TSharedWindows::find(const QString &objectName) const
{
    // Linear search that returns the first window whose object name matches, or null when none
    // does.
    for (QWidget *w : all) {
        if (w->objectName() == objectName)
            return w;
    }
    return nullptr;
}

TSharedWindows *SharedWindows()
{
    return g_shared;
}

void SetSharedWindows(TSharedWindows *windows)
{
    g_shared = windows;
}

IProgress &ProgressOrShared(IProgress *own)
{
    if (own)
        return *own;
    // Falls through when no set has been installed yet or its progress window was never created.
    if (TSharedWindows *shared = SharedWindows(); shared && shared->progress)
        return *shared->progress;
    // Function-local static, built on the first fallback and then shared by every caller.
    static TSilentProgress silent;
    return silent;
}
