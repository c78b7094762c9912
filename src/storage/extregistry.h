#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user settings store: one INI file in the user's config folder (organisation
// "QUILMET", application "DORVA5"), with keys as INI groups. Value names are compared
// without letter case, as users and older installations spell them either way.
//
// Every read names a default. A value that exists but cannot be read as the kind asked
// for (text where a number is expected) gives the default, is logged, and is remembered
// in unreadableValues() so that callers can avoid writing the fallback over it.
class TExtRegistry
{
public:
    // The user's settings file.
    TExtRegistry();
    // Another INI file (tests, benchmarks).
    explicit TExtRegistry(const QString &iniPath);
    ~TExtRegistry();
    TExtRegistry(const TExtRegistry &) = delete;
    TExtRegistry &operator=(const TExtRegistry &) = delete;

    QString fileName() const;

    // Opens a key below the root ("" is the root itself; "HistList" a subkey). A key is
    // created by its first write, so canCreate only matters for the answer: false when
    // the key is missing and may not be created.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    bool KeyExists(const QString &key) const;

    bool ValueExists(const QString &name) const;
    QStringList GetValueNames() const;
    void DeleteValue(const QString &name);

    int ReadInteger(const QString &name, int defaultValue);
    bool ReadBool(const QString &name, bool defaultValue);
    double ReadFloat(const QString &name, double defaultValue);
    QString ReadString(const QString &name, const QString &defaultValue);

    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    void WriteFloat(const QString &name, double value);
    void WriteString(const QString &name, const QString &value);

    // Removes every value and key of the store, and the file itself.
    void DeleteAll();

    // Writes pending changes to disk; false when the file could not be written.
    bool Flush();

    // True when the file exists but is not wholly readable as a settings file, so that
    // writing it back could lose what it holds.
    bool HasFormatError() const;
    // Copies the file aside (its name + a time stamp + ".unreadable"); the copy's path, or
    // empty when no copy could be made.
    QString KeepCopyOfFile() const;

    // Names (as stored) of the values read since the store was opened whose stored text
    // could not be read as the kind asked for.
    const QStringList &unreadableValues() const { return m_unreadable; }
    // True when the last read found a value it could not read (and gave the default).
    bool lastReadFailed() const { return m_lastReadFailed; }

private:
    QString storedName(const QString &name) const;
    bool readRaw(const QString &name, QString *text);
    void writeRaw(const QString &name, const QString &text);
    void reportUnreadable(const QString &name, const QString &text, const char *kind);
    void indexNames();

    std::unique_ptr<QSettings> m_settings;
    QString m_key;
    // lower-case name -> name as stored in the open key
    QHash<QString, QString> m_names;
    QStringList m_unreadable;
    bool m_lastReadFailed = false;
};
