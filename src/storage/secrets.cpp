/*
 * Keeps each secret in a field of the global settings: secretSlot picks the field by reference,
 * which ReadSecret copies out and StoreSecret assigns through.
 */
#include "storage/secrets.h"

#include "model/globals.h"

namespace {

QString &secretSlot(TSecret secret)
{
    TGlobalSettings &s = Globals().Settings;
    switch (secret) {
    case TSecret::TellervoProxyPassword:
        return s.TellervoProxyPassword;
    case TSecret::TellervoPassword:
        break;
    }
    // An enum value outside both cases also lands here.
    return s.TellervoPassword;
}

} // namespace

QString ReadSecret(TSecret secret)
{
    return secretSlot(secret);
}

void StoreSecret(TSecret secret, const QString &value)
{
    secretSlot(secret) = value;
}
