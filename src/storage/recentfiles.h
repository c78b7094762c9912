#pragma once

#include <QStringList>

class TExtRegistry;

// The recent-files list: at most six project files, newest first, kept in the settings
// store's subkey "HistList" from run to run.
class TRecentFiles
{
public:
    static constexpr int MaxEntries = 6;

    const QStringList &entries() const { return m_entries; }
    // Adds a file as the newest entry, dropping the oldest beyond six. A file already in
    // the list (letter case ignored) keeps its place; then false is returned.
    bool add(const QString &fileName);
    void clear() { m_entries.clear(); }

    void load(TExtRegistry &store);
    void save(TExtRegistry &store) const;

private:
    QStringList m_entries;
};
