#pragma once

// A keyring kept in memory, in place of the desktop's.

#include "shell/secretstore.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <utility>

namespace testsupport {

class MemoryKeyring : public ISecretStore
{
public:
    // Answers when the event loop next runs, as a desktop's keyring does, rather than
    // before the call returns.
    bool later = false;
    // False stands for a desktop without a keyring: nothing is read or stored.
    bool answers = true;
    std::map<QString, QString> entries;

    void readSecret(const QString &key, std::function<void(bool, const QString &)> done) override
    {
        reply([this, key, done] {
            const auto it = entries.find(key);
            done(answers && it != entries.end(), it == entries.end() ? QString() : it->second);
        });
    }
    void writeSecret(const QString &key, const QString &secret,
                     std::function<void(bool)> done) override
    {
        reply([this, key, secret, done] {
            if (answers) {
                if (secret.isEmpty())
                    entries.erase(key);
                else
                    entries[key] = secret;
            }
            done(answers);
        });
    }

private:
    void reply(std::function<void()> answer) const
    {
        if (later)
            QTimer::singleShot(0, std::move(answer));
        else
            answer();
    }
};

} // namespace testsupport
