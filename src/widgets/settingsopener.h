#pragma once

#include <QString>

#include <functional>

// Opens the settings dialog on a page named like its page list ("spStatistics1"). Windows
// below the shell reach the dialog only through this; the shell sets it at start-up.
std::function<void(const QString &page)> &SettingsPageOpener();

// Runs the opener when one is set; false when there is none (tests without a shell).
bool OpenSettingsPage(const QString &page);
