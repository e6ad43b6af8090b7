/*
 * Reads one credential by its parameter key, first moving a value still encrypted in the settings
 * into the secret store.
 */
#include "observatory/link/credentials.h"

#include "core/secretstore.h"
#include "core/settings/paramstore.h"
#include "observatory/link/crypto.h"

namespace qor::observatory {

CredentialRead ReadCredential(core::ParamStore &params, core::StrKey key, core::SecretStore &secrets)
{
    CredentialRead r;
    const QString name = QString::fromLatin1(core::paramKey(key));
    const QString legacy = params.get(key);
    if (!legacy.isEmpty()) {
        const QString plain = Pc1DecryptText(QString::fromLatin1(kLegacyCredentialKey), legacy);
        if (secrets.setPassword(name, plain) == core::SecretStore::Status::Done) {
            // Emptied only after the store reports Done; otherwise the setting stays and the next
            // call tries the move again.
            params.set(key, QString());
            r.migrated = true;
        } else {
            r.sessionOnly = true;
        }
        r.value = plain;
        return r;
    }
    r.value = secrets.password(name);
    // Asked right after password(), so that the status belongs to this read.
    r.sessionOnly = secrets.lastStatus() == core::SecretStore::Status::Unavailable;
    return r;
}

} // namespace qor::observatory
