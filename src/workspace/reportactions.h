#pragma once

#include <functional>

class QMainWindow;
class QMdiArea;
class TF_Project;

// The main window's report windows on its "&Assistants" menu: "&Grid report" and
// "&Descriptive statistics report" (one window each, created on first use, enabled while
// a project window is active; the second checked while its window exists) and "Check
// neighbours" (a new window each time, always enabled).
void AddReportActions(QMainWindow *main, QMdiArea *mdi,
                      const std::function<TF_Project *()> &activeProject);
