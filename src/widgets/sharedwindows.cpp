/*
 * Holds the shared windows of the run behind a file-local pointer, which SetSharedWindows sets and
 * SharedWindows reads, and looks windows up by object name. ProgressOrShared chooses, in this
 * order, the caller's own progress, the shared progress window, then a silent one.
 */
#include "widgets/sharedwindows.h"

#include "widgets/busywindow.h"
#include "widgets/progresswindow.h"

namespace {
TSharedWindows *g_shared = nullptr;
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

// A linear search over all, in creation order. The first window with that object name wins, and
// null comes back when none has it.
QWidget *TSharedWindows::find(const QString &objectName) const
{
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
    if (TSharedWindows *shared = SharedWindows(); shared && shared->progress)
        return *shared->progress;
    // One silent progress for the whole process, made on first use, so the returned reference
    // stays valid.
    static TSilentProgress silent;
    return silent;
}
