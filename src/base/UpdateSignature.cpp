/*
 * Makes Ed25519 key pairs, signs the update list and checks such signatures with OpenSSL, with
 * keys and signatures passed as text. Signing parses the PEM through ReadPrivateKey and encodes
 * the result with Base64; verifying decodes the key and the signature with Unbase64 before OpenSSL
 * sees them. OpenSSL objects are held in unique_ptr, so each early return frees them. The
 * functions share only OpenSSL's per-thread error queue, which OpenSslError and VerifyUpdateList
 * empty so that one failure is not reported as the reason for a later one.
 */
#include "base/UpdateSignature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <memory>
#include <vector>

namespace lumbera {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Reports the oldest queued error, usually the nearest to the cause, and drops the rest. When the
// queue is empty the text is just `what`.
std::string OpenSslError(std::string_view what) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::string out(what);
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        out += ": ";
        out += text;
    }
    return out;
}

std::string Base64(const unsigned char* data, size_t size) {
    // Four characters for each started group of three bytes: 32 bytes give 44 characters, 64 give
    // 88. EVP_EncodeBlock also writes a NUL after them, which lands on the string's own
    // terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(written));
    return out;
}

// Decodes strict base64 (no blanks inside) of exactly `expected` bytes.
std::optional<std::vector<unsigned char>> Unbase64(std::string_view text, size_t expected) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Checking the length first rejects blanks or line breaks that lengthen the text, and ensures
    // that it is not empty when its last characters are read below.
    if (text.size() != 4 * ((expected + 2) / 3)) return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    int decoded =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: 44 characters decode to 33 bytes, and the one
    // "=" brings that to the 32 expected; 88 characters give 66 bytes less two.
    size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
    if (static_cast<size_t>(decoded) - padding != expected) return std::nullopt;
    out.resize(expected);
    // Round trip, so only the canonical spelling of the bytes is accepted.
    if (Base64(out.data(), out.size()) != text) return std::nullopt;
    return out;
}

Key ReadPrivateKey(std::string_view pem, std::string& error) {
    // The BIO reads the caller's memory without copying it, so pem must stay valid until the key
    // is parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        error = OpenSslError("not a PEM private key");
        return nullptr;
    }
    // The PEM reader accepts other key types such as RSA, so the type is checked here, before
    // signing or reading raw bytes. This failure leaves nothing in the OpenSSL queue, hence the
    // plain text.
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        error = "the private key is not an Ed25519 key";
        return nullptr;
    }
    return key;
}

std::optional<std::string> PublicText(EVP_PKEY* key, std::string& error) {
    unsigned char raw[kKeyBytes];
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1 || size != kKeyBytes) {
        error = OpenSslError("cannot read the public key");
        return std::nullopt;
    }
    return Base64(raw, size);
}

} // namespace

std::optional<SigningKeyPair> MakeSigningKeyPair(std::string& error) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) {
        error = OpenSslError("cannot make an Ed25519 key");
        return std::nullopt;
    }
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        error = OpenSslError("cannot write the private key");
        return std::nullopt;
    }
    char* data = nullptr;
    // The data pointer refers to the BIO's own buffer, which has no terminating NUL: it is copied
    // by length while the BIO is alive.
    long size = BIO_get_mem_data(bio.get(), &data);
    SigningKeyPair pair;
    pair.privateKeyPem.assign(data, static_cast<size_t>(size));
    auto publicKey = PublicText(key.get(), error);
    if (!publicKey) return std::nullopt;
    pair.publicKey = std::move(*publicKey);
    return pair;
}

std::optional<std::string> PublicKeyOf(std::string_view privateKeyPem, std::string& error) {
    Key key = ReadPrivateKey(privateKeyPem, error);
    if (!key) return std::nullopt;
    return PublicText(key.get(), error);
}

std::optional<std::string> SignUpdateList(std::string_view privateKeyPem, std::string_view list, std::string& error) {
    Key key = ReadPrivateKey(privateKeyPem, error);
    if (!key) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
    unsigned char signature[kSignatureBytes];
    size_t size = sizeof signature;
    // Ed25519 does its own hashing, so the digest argument must be null and the whole list goes in
    // one call; there is no update step. On input size holds the buffer's capacity, on return the
    // signature's length.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char*>(list.data()), list.size()) !=
            1) {
        error = OpenSslError("cannot sign the list");
        return std::nullopt;
    }
    return Base64(signature, size) + "\n";
}

bool IsPublicKeyText(std::string_view publicKey) { return Unbase64(publicKey, kKeyBytes).has_value(); }

bool VerifyUpdateList(std::string_view publicKey, std::string_view list, std::string_view signatureText) {
    auto raw = Unbase64(publicKey, kKeyBytes);
    auto signature = Unbase64(signatureText, kSignatureBytes);
    if (!raw || !signature) return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
    // Compared with 1 because OpenSSL may return negative values for errors, which would count as
    // true. The order matters: a null key or context stops the chain before it is used.
    bool valid = key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                 EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                                  reinterpret_cast<const unsigned char*>(list.data()), list.size()) == 1;
    // A rejected signature can leave entries in the queue, which the next OpenSslError on this
    // thread would otherwise report.
    ERR_clear_error();
    return valid;
}

} // namespace lumbera
