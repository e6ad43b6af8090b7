#pragma once
// The observatory link's two small ciphers.
//
// PC1 (Alexander Pukall's 128-bit stream cipher, 16-bit arithmetic): older settings files
// kept the observatory's credentials enciphered with it under a key built into the program.
// Qor only deciphers such values, to move them into the desktop's secret service; it never
// writes a credential with it.
//
// The login token: a repeating-key XOR of the client code with the password, three decimal
// digits per byte. It is what the controllers expect at login; it protects nothing against a
// listener (the same token logs in again), so the link belongs on a VPN or an SSH tunnel.
#include <QString>

namespace qor::observatory {

// Key of the legacy enciphered settings.
inline constexpr const char *kLegacyCredentialKey = "jiva";

// Enciphers text (Windows-1252 bytes) with PC1 under key (at most 16 bytes used): two letters
// "a".."p" per byte, high nibble first. Kept for the round-trip tests of the decipherer.
QString Pc1EncryptText(const QString &key, const QString &text);

// Deciphers a PC1 letter text: one character per letter pair, an odd final letter paired with
// itself; a letter outside "a".."p" counts by its code like the others (the result for it is
// meaningless but defined). Bytes become characters through Windows-1252.
QString Pc1DecryptText(const QString &key, const QString &cipher);

// Each byte of text XOR the byte of key at the same position modulo the key's length, as three
// decimal digits. An empty key gives the empty token (the caller then does not log in).
QString XorToDecimalToken(const QString &text, const QString &key);

} // namespace qor::observatory
