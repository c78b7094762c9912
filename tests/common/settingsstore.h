#pragma once

// Values put into the user's settings store, or taken out of it, before a window opens: as an
// earlier session would have left them. Each change is on disk before the call returns.

#include "storage/extregistry.h"

#include <QString>
#include <QStringList>

namespace testsupport {

inline void storeSetting(const QString &name, const QString &value)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteString(name, value);
    store.Flush();
}

inline void forgetSettings(const QStringList &names)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    for (const QString &name : names)
        store.DeleteValue(name);
    store.Flush();
}

} // namespace testsupport
