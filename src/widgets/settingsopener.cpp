/*
 * Keeps one opener in a function-local static, empty until set; OpenSettingsPage calls it only
 * when set, else returns false.
 */
#include "widgets/settingsopener.h"

std::function<void(const QString &)> &SettingsPageOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

bool OpenSettingsPage(const QString &page)
{
    if (!SettingsPageOpener())
        return false;
    SettingsPageOpener()(page);
    return true;
}
