#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include <QWidget>

class IProgress;
class TF_Progress;
class TF_Progress2;
class TF_YesNoDa;

// The shared tool windows that live for the whole run, one instance each, created at
// start-up in a fixed order (by the shell, which knows every window). Windows of any layer
// find one another here by name; the progress and question windows, which every layer
// uses, are also at hand as typed pointers.
struct TSharedWindows
{
    TF_Progress2 *progress2 = nullptr;
    TF_YesNoDa *yesNoDa = nullptr;
    TF_Progress *progress = nullptr;
    QList<QWidget *> all; // in creation order

    // Names of the windows in creation order.
    static const QStringList &creationOrder();

    QWidget *find(const QString &objectName) const;
    // The window of that name when it is of type T, else null.
    template <typename T>
    T *find(const QString &objectName) const
    {
        return qobject_cast<T *>(find(objectName));
    }
};

// The shared window of that name and type in this run, or null (tests that build none).
template <typename T>
T *SharedWindow(const QString &objectName);

// The shared windows of this run (set once by start-up; null in tests that build none).
TSharedWindows *SharedWindows();
void SetSharedWindows(TSharedWindows *windows);

// The progress a window reports to: its own when it was given one, else the shared
// progress window, else (tests without shared windows) one that shows nothing.
IProgress &ProgressOrShared(IProgress *own);

template <typename T>
T *SharedWindow(const QString &objectName)
{
    TSharedWindows *shared = SharedWindows();
    return shared ? shared->find<T>(objectName) : nullptr;
}

// The shared window of that name, or (runs that build none, as tests) a window of one's own
// kept in `own` for as long as the caller holds it.
template <typename T>
T *SharedWindowOrOwn(const QString &objectName, QWidget *parent, std::unique_ptr<T> &own)
{
    if (T *shared = SharedWindow<T>(objectName))
        return shared;
    own = std::make_unique<T>(parent);
    return own.get();
}
