#pragma once
// The observatory's user names and passwords live in the desktop's secret service (service
// "Qor", one entry per setting name). Older settings files kept them in qor.ini enciphered
// with a key built into the program; such a value is deciphered once, moved into the secret
// service and the setting emptied. Without a secret service the old value stays untouched in
// the file and its clear text serves this session only.
#include "core/settings/paramkeys.h"

#include <QString>

namespace qor::core {
class ParamStore;
class SecretStore;
} // namespace qor::core

namespace qor::observatory {

// The settings that hold a credential.
inline constexpr core::StrKey kCredentialKeys[] = {
    core::StrKey::Tarv_connect_password, core::StrKey::Tarv_roof_password, core::StrKey::Tarv_ftp_user,
    core::StrKey::Tarv_ftp_password,     core::StrKey::Tarv_ipps_user,     core::StrKey::Tarv_ipps_password,
    core::StrKey::Tarv_ipvideo_user,     core::StrKey::Tarv_ipvideo_password,
    core::StrKey::Tarv_ipvideo_admin_password,
};

struct CredentialRead {
    QString value;
    bool migrated = false;     // a legacy value went into the secret service
    bool sessionOnly = false;  // no secret service: the value lasts this session
};

// The credential of `key`: a legacy enciphered setting migrated first (see above), then the
// secret service's entry named after the setting.
CredentialRead ReadCredential(core::ParamStore &params, core::StrKey key, core::SecretStore &secrets);

} // namespace qor::observatory
