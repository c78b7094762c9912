#pragma once

#include <QByteArray>
#include <QString>

// The password that locks a project's editing for this session. Only a salted PBKDF2
// digest of it is kept, in memory; the password itself is neither stored nor compared.
// The lock does not encrypt anything and is not saved with the project.
class TProjectLock
{
public:
    // Keeps the digest of `password` (an empty password is refused: false).
    bool set(const QString &password);
    // True when `password` gives the kept digest (compared in constant time).
    bool matches(const QString &password) const;
    bool isSet() const { return !m_digest.isEmpty(); }
    void clear();

private:
    QByteArray m_salt;
    QByteArray m_digest;
};

// Overwrites a string's characters before it is dropped (entry fields, copies).
void WipeText(QString &text);
