#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

// Ed25519 signatures of the update list, so a client configured with the publisher's public key keeps no
// list (and downloads nothing) that the holder of the private key did not sign.
struct SigningKeyPair {
    std::string privateKeyPem; // PKCS#8 PEM; a secret: stored only in the publisher's key file
    std::string publicKey;     // base64 of the 32 raw key bytes: the text config.json holds
};

std::optional<SigningKeyPair> MakeSigningKeyPair(std::string& error);

// The public key text of a private key PEM (what `keygen` printed for it).
std::optional<std::string> PublicKeyOf(std::string_view privateKeyPem, std::string& error);

// The signature file's text for `list`: base64 of the 64-byte signature and LF.
std::optional<std::string> SignUpdateList(std::string_view privateKeyPem, std::string_view list, std::string& error);

// Whether `publicKey` is base64 of 32 bytes.
bool IsPublicKeyText(std::string_view publicKey);

// Whether `signatureText` (blanks around it allowed) is a valid signature of exactly `list`'s bytes under
// `publicKey`. Any malformed input is simply not valid.
bool VerifyUpdateList(std::string_view publicKey, std::string_view list, std::string_view signatureText);

} // namespace lumbera
