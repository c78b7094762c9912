#include "shell/secretstore.h"

#include "base/globalsettings.h"
#include "base/messagelog.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

const QString KeyringService = QStringLiteral("DORVA5");
const QString TellervoPasswordKey = QStringLiteral("TellervoPassword");
const QString ProxyPasswordKey = QStringLiteral("TellervoProxyPassword");
const QString CompanionTokenKey = QStringLiteral("QRVRewire_Token");

ISecretStore *&installedSecretStore()
{
    static ISecretStore *store = nullptr;
    return store;
}

bool &keyringTookPasswords()
{
    static bool kept = false;
    return kept;
}

} // namespace

void TKeyringSecretStore::readSecret(const QString &key,
                                     std::function<void(bool, const QString &)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(KeyringService);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done](QKeychain::Job *) {
        const bool ok = job->error() == QKeychain::NoError;
        if (done)
            done(ok, ok ? job->textData() : QString());
    });
    job->start();
}

void TKeyringSecretStore::writeSecret(const QString &key, const QString &secret,
                                      std::function<void(bool)> done)
{
    QKeychain::Job *job = nullptr;
    if (secret.isEmpty()) {
        auto *remove = new QKeychain::DeletePasswordJob(KeyringService);
        job = remove;
    } else {
        auto *write = new QKeychain::WritePasswordJob(KeyringService);
        write->setTextData(secret);
        job = write;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    const bool removing = secret.isEmpty();
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done, removing](QKeychain::Job *) {
        // Removing what was never stored is no failure.
        const bool ok = job->error() == QKeychain::NoError ||
                        (removing && job->error() == QKeychain::EntryNotFound);
        if (!ok)
            AddLogEntry(TLogType::Notice, QStringLiteral("Keyring: ") + job->errorString());
        if (done)
            done(ok);
    });
    job->start();
}

ISecretStore &SecretStore()
{
    static TKeyringSecretStore keyring;
    ISecretStore *store = installedSecretStore();
    return store ? *store : keyring;
}

void SetSecretStore(ISecretStore *store)
{
    installedSecretStore() = store;
}

void LoadPasswords(ISecretStore &store, TGlobalSettings &settings, std::function<void()> done)
{
    // The settings outlive the program's windows; `done` runs after the second answer.
    auto remaining = std::make_shared<int>(3);
    const auto finishOne = [remaining, done] {
        if (--*remaining == 0) {
            if (done)
                done();
        }
    };
    store.readSecret(TellervoPasswordKey, [&settings, finishOne](bool ok, const QString &s) {
        if (ok)
            settings.TellervoPassword = s;
        finishOne();
    });
    store.readSecret(ProxyPasswordKey, [&settings, finishOne](bool ok, const QString &s) {
        if (ok)
            settings.TellervoProxyPassword = s;
        finishOne();
    });
    store.readSecret(CompanionTokenKey, [&settings, finishOne](bool ok, const QString &s) {
        if (ok)
            settings.QRVRewire_Token = s;
        finishOne();
    });
}

namespace {

// Writes the three secrets (an empty one removes its entry); `done` gets whether the keyring
// took all of them.
void writeAllSecrets(ISecretStore &store, const QString &password, const QString &proxyPassword,
                     const QString &token, std::function<void(bool)> done)
{
    auto remaining = std::make_shared<int>(3);
    auto allTaken = std::make_shared<bool>(true);
    const auto finishOne = [remaining, allTaken, done](bool ok) {
        *allTaken = *allTaken && ok;
        if (--*remaining == 0 && done)
            done(*allTaken);
    };
    store.writeSecret(TellervoPasswordKey, password, finishOne);
    store.writeSecret(ProxyPasswordKey, proxyPassword, finishOne);
    store.writeSecret(CompanionTokenKey, token, finishOne);
}

} // namespace

void SavePasswords(ISecretStore &store, const TGlobalSettings &settings,
                   std::function<void(bool)> done)
{
    writeAllSecrets(store, settings.TellervoPassword, settings.TellervoProxyPassword,
                    settings.QRVRewire_Token, [done](bool kept) {
                        keyringTookPasswords() = kept;
                        if (done)
                            done(kept);
                    });
}

void ForgetPasswords(ISecretStore &store, TGlobalSettings &settings, std::function<void(bool)> done)
{
    settings.TellervoPassword.clear();
    settings.TellervoProxyPassword.clear();
    settings.QRVRewire_Token.clear();
    writeAllSecrets(store, QString(), QString(), QString(), std::move(done));
}

bool PasswordsInKeyring()
{
    return keyringTookPasswords();
}
