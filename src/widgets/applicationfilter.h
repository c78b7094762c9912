#pragma once

#include <QCoreApplication>
#include <QPointer>

// Installs a filter of the kind on the whole application, once for the run (a filter is
// owned by the application object, so a new application object gets a new one).
template <typename Filter> void InstallApplicationFilter()
{
    static QPointer<Filter> filter;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}
