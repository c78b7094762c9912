#pragma once

#include <QString>

// The passwords the program keeps. They are held for the running session only and never
// written to the settings file; every reader and writer goes through these two functions,
// so that keeping them elsewhere (a keyring) changes this one place.
enum class TSecret { TellervoPassword, TellervoProxyPassword };

QString ReadSecret(TSecret secret);
void StoreSecret(TSecret secret, const QString &value);
