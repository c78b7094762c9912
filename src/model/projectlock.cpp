/*
 * Keeps a session lock as a random 16-byte salt and a 32-byte PBKDF2-SHA256 digest of the
 * password. set draws a fresh salt and derives the digest, matches derives again with the kept
 * salt and compares byte by byte, and clear overwrites both before dropping them. The UTF-8 copy
 * of a password is zeroed once derived, and WipeText does the same for strings held elsewhere.
 */
#include "model/projectlock.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

constexpr int LockIterations = 100000;
constexpr int LockDigestLength = 32;
constexpr int LockSaltLength = 16;

QByteArray lockDigest(const QString &password, const QByteArray &salt)
{
    QByteArray utf8 = password.toUtf8();
    const QByteArray digest = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, utf8, salt, LockIterations, LockDigestLength);
    utf8.fill('\0');
    return digest;
}

} // namespace

bool TProjectLock::set(const QString &password)
{
    if (password.isEmpty())
        return false;
    QByteArray salt(LockSaltLength, '\0');
    // Each set draws a new salt, so setting the same password twice keeps two different digests.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    m_salt = salt;
    m_digest = lockDigest(password, m_salt);
    return !m_digest.isEmpty();
}

bool TProjectLock::matches(const QString &password) const
{
    if (!isSet())
        return false;
    const QByteArray digest = lockDigest(password, m_salt);
    if (digest.size() != m_digest.size())
        return false;
    // Every byte is looked at, whatever the first difference.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(digest[i] ^ m_digest[i]);
    return difference == 0;
}

void TProjectLock::clear()
{
    // Both arrays are zeroed before they are emptied, so the old bytes are overwritten before
    // release.
    m_salt.fill('\0');
    m_digest.fill('\0');
    m_salt.clear();
    m_digest.clear();
}

void WipeText(QString &text)
{
    text.fill(QLatin1Char('\0'));
    text.clear();
}
