#pragma once

#include <functional>

class QWidget;
struct TSharedWindows;

// Creates every shared tool window as a child of `owner`, in the fixed start-up order.
// Those whose windows are not built yet stand as empty, hidden dialogs carrying their
// names, so that start-up keeps its order and callers can find them by name. `step` is
// called after each of the 19 windows from F_ProcComm to F_Setup (the splash window's
// progress).
void CreateSharedWindows(TSharedWindows &shared, QWidget *owner, const std::function<void()> &step);
