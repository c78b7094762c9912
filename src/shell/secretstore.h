#pragma once

#include <QString>

#include <functional>

struct TGlobalSettings;

// Where the program keeps passwords: the desktop's keyring, never the settings file. The
// calls answer through a callback, as a keyring may take a moment (or a password prompt)
// to reply; a store that answers at once calls back before returning.
class ISecretStore
{
public:
    virtual ~ISecretStore() = default;
    // ok false: the keyring did not answer or holds no such entry.
    virtual void readSecret(const QString &key,
                            std::function<void(bool ok, const QString &secret)> done) = 0;
    // An empty secret removes the entry. ok false: nothing was stored.
    virtual void writeSecret(const QString &key, const QString &secret,
                             std::function<void(bool ok)> done) = 0;
};

// The desktop's keyring through QtKeychain (Secret Service or KWallet); never falls back to
// a file of its own.
class TKeyringSecretStore : public ISecretStore
{
public:
    void readSecret(const QString &key,
                    std::function<void(bool ok, const QString &secret)> done) override;
    void writeSecret(const QString &key, const QString &secret,
                     std::function<void(bool ok)> done) override;
};

// The store in use (the keyring unless a test installed another; not owned).
ISecretStore &SecretStore();
void SetSecretStore(ISecretStore *store);

// The Tellervo and proxy passwords. Loading fills the settings when the keyring has them;
// saving reports through `done` whether the keyring took both (false: they stay in memory
// for this run only).
void LoadPasswords(ISecretStore &store, TGlobalSettings &settings, std::function<void()> done = {});
void SavePasswords(ISecretStore &store, const TGlobalSettings &settings,
                   std::function<void(bool kept)> done);

// Removes the Tellervo and proxy passwords and the companion link's token from the keyring
// and from the settings, as resetting all settings asks; `done` runs once the keyring has
// answered for all three (false: it did not take every removal).
void ForgetPasswords(ISecretStore &store, TGlobalSettings &settings,
                     std::function<void(bool removed)> done);

// Whether the last save reached the keyring (unknown counts as not: session only).
bool PasswordsInKeyring();
