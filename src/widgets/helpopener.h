#pragma once

#include <functional>

class QWidget;

// Opens the manual at the page of a window. Windows below the shell reach the manual only
// through this; the shell sets it when the main window builds its help.
std::function<void(QWidget *window)> &HelpOpener();

// Runs the opener when one is set; false when there is none (tests without a shell).
bool OpenHelpFor(QWidget *window);
