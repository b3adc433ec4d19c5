/*
 * Wraps an OpenSSL digest context: the constructor starts it, Update feeds it, and Hex finishes it
 * and spells out the digest.
 */
#include "base/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lumbera {

struct Md5::Context {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

Md5::Md5() : context_(std::make_unique<Context>()) {
    // Throwing here means that the other methods can count on a started context.
    if (!context_->ctx || EVP_DigestInit_ex(context_->ctx.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is unavailable");
}

Md5::~Md5() = default;

void Md5::Update(std::string_view bytes) { EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size()); }

std::string Md5::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_->ctx.get(), digest, &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, with leading zeros kept: byte 0x0f gives "0f", so 16 bytes make 32
        // digits.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string Md5Hex(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes);
    return md5.Hex();
}

} // namespace lumbera
