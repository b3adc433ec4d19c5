#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumbera {

// MD5 of bytes fed in pieces, as 32 lowercase hexadecimal digits: the digest the update list holds.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(std::string_view bytes);
    // The digest of everything fed so far; call once.
    std::string Hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of bytes in one piece.
std::string Md5Hex(std::string_view bytes);

} // namespace lumbera
