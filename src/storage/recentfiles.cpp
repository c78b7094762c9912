/*
 * Holds the recent-files list and mirrors it to the settings store under HistList, as a Count
 * value and one File<i> string per entry, newest first.
 */
#include "storage/recentfiles.h"

#include "storage/extregistry.h"

namespace {
const QString HistListKey = QStringLiteral("HistList");
}

bool TRecentFiles::add(const QString &fileName)
{
    for (const QString &e : m_entries) {
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return false;
    }
    m_entries.prepend(fileName);
    while (m_entries.size() > MaxEntries)
        m_entries.removeLast();
    return true;
}

void TRecentFiles::load(TExtRegistry &store)
{
    m_entries.clear();
    if (!store.OpenKey(HistListKey, false))
        return;
    // A missing or damaged Count is clamped to 0..6, and empty File values are skipped, so load
    // never holds more than six entries.
    const int count = std::clamp(store.ReadInteger(QStringLiteral("Count"), 0), 0, MaxEntries);
    for (int i = 0; i < count; ++i) {
        const QString f = store.ReadString(QStringLiteral("File%1").arg(i), QString());
        if (!f.isEmpty())
            m_entries.append(f);
    }
    store.CloseKey();
}

void TRecentFiles::save(TExtRegistry &store) const
{
    if (!store.OpenKey(HistListKey, true))
        return;
    // Every value under the key is removed first, so File entries left from a longer earlier list
    // do not linger.
    for (const QString &name : store.GetValueNames())
        store.DeleteValue(name);
    store.WriteInteger(QStringLiteral("Count"), int(m_entries.size()));
    for (int i = 0; i < m_entries.size(); ++i)
        store.WriteString(QStringLiteral("File%1").arg(i), m_entries.at(i));
    store.CloseKey();
    store.Flush();
}
