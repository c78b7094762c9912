#pragma once

#include <functional>

class IProjectWindow;
class QMainWindow;

// The main window's "&Import" and "E&xport" menus with the ring-width windows built so
// far. Each window is created on first use, shown without waiting, and freed when closed.
void AddExchangeMenus(QMainWindow *main, const std::function<IProjectWindow *()> &activeProject);
