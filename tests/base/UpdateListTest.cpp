#include "base/UpdateList.h"
#include "base/UpdateSignature.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace lumbera {
namespace {

TEST(VersionHundredths, ReadsDecimalTextsAndCountsOthersAsZero) {
    const struct {
        const char* text;
        int32_t hundredths;
    } cases[] = {
        {"1.05", 105}, {"1.15", 115},   {"2", 200},    {"1.04", 104}, {"0.01", 1},        {" 1.06 ", 106},
        {"1.1", 110},  {"10.99", 1099}, {"-0.5", -49}, {"", 0},       {"abc", 0},         {"1.0.2", 0},
        {"1,05", 0},   {".", 0},        {"1e3", 0},    {"nan", 0},    {"99999999999", 0}, {"1.05x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionHundredths(c.text), c.hundredths) << '"' << c.text << '"';
}

TEST(ParseUpdateList, KeepsOnlyLinesOfDigestAndPath) {
    const UpdateList list = ParseUpdateList("1.06\r\n"
                                            "aaa lua/Main.lua\r\n"
                                            "\r\n"
                                            "bbb ui/with space.bundle\n" // a path with a space: three parts
                                            "ccc  ui/two-spaces.bundle\n"
                                            "ddd\n"
                                            " eee\n"
                                            "fff ui/hall.bundle\n"
                                            "ggg lua/Main.lua\n" // a later entry replaces the digest in place
                                            "hhh sub/dir/file\n");
    EXPECT_EQ(list.versionText, "1.06");
    EXPECT_EQ(list.version, 106);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].path, "lua/Main.lua");
    EXPECT_EQ(list.entries[0].digest, "ggg");
    EXPECT_EQ(list.entries[1].path, "ui/hall.bundle");
    EXPECT_EQ(list.entries[2].path, "sub/dir/file");
}

TEST(ParseUpdateList, FirstLineIsNeverAnEntry) {
    const UpdateList list = ParseUpdateList("abc lua/Main.lua");
    EXPECT_EQ(list.version, 0);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_TRUE(ParseUpdateList("").entries.empty());
}

TEST(WriteUpdateList, ReadsBackAsWritten) {
    const std::map<std::string, std::string> entries{{"ui/a.bundle", "11"}, {"lua/Main.lua", "22"}};
    const std::string text = WriteUpdateList("1.05", entries);
    EXPECT_EQ(text, "1.05\n22 lua/Main.lua\n11 ui/a.bundle\n");
    const UpdateList list = ParseUpdateList(text);
    EXPECT_EQ(list.version, 105);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].digest, "11");
}

TEST(ZippedPath, ReplacesTheFileNamesExtension) {
    const struct {
        const char* path;
        const char* zipped;
    } cases[] = {
        {"ui/hall.bundle", "ui/hall.zip"}, {"lua/Main.lua", "lua/Main.zip"},
        {"LICENSE", "LICENSE.zip"},        {"a.b/c", "a.b/c.zip"},
        {"x/y.tar.gz", "x/y.tar.zip"},     {"d/.hidden", "d/.zip"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZippedPath(c.path), c.zipped) << c.path;
}

class UpdateSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto made = MakeSigningKeyPair(error);
        ASSERT_TRUE(made) << error;
        pair = *made;
    }
    SigningKeyPair pair;
    const std::string list = "1.05\naaa lua/Main.lua\n";
};

TEST_F(UpdateSignatureTest, ValidOnlyForTheSignedBytesUnderTheSignersKey) {
    std::string error;
    auto signature = SignUpdateList(pair.privateKeyPem, list, error);
    ASSERT_TRUE(signature) << error;
    EXPECT_TRUE(IsPublicKeyText(pair.publicKey));
    EXPECT_EQ(PublicKeyOf(pair.privateKeyPem, error), pair.publicKey);
    EXPECT_TRUE(VerifyUpdateList(pair.publicKey, list, *signature));
    EXPECT_TRUE(VerifyUpdateList(pair.publicKey, list, "  " + *signature + "\r\n"));

    std::string changed = list;
    changed[changed.size() - 2] = 'b';
    EXPECT_FALSE(VerifyUpdateList(pair.publicKey, changed, *signature));
    EXPECT_FALSE(VerifyUpdateList(pair.publicKey, list + "\n", *signature));

    auto other = MakeSigningKeyPair(error);
    ASSERT_TRUE(other);
    EXPECT_FALSE(VerifyUpdateList(other->publicKey, list, *signature));
}

TEST_F(UpdateSignatureTest, MalformedKeysAndSignaturesAreNotValid) {
    std::string error;
    const std::string signature = *SignUpdateList(pair.privateKeyPem, list, error);
    std::string flipped = signature;
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
    // The last character before "==" carries four unused bits; setting one gives the same bytes spelt otherwise.
    std::string nonCanonical = signature;
    ++nonCanonical[nonCanonical.size() - 4];
    for (const std::string& bad :
         {std::string(), std::string("not base64!"), signature.substr(0, 40), flipped, nonCanonical})
        EXPECT_FALSE(VerifyUpdateList(pair.publicKey, list, bad)) << bad;
    for (const std::string& key : {std::string(), std::string("AAAA"), pair.publicKey + "AAAA"}) {
        EXPECT_FALSE(IsPublicKeyText(key)) << key;
        EXPECT_FALSE(VerifyUpdateList(key, list, signature)) << key;
    }
}

TEST_F(UpdateSignatureTest, SigningNeedsAnEd25519PrivateKey) {
    std::string error;
    EXPECT_FALSE(SignUpdateList("-----BEGIN PRIVATE KEY-----\nxx\n-----END PRIVATE KEY-----\n", list, error));
    EXPECT_NE(error.find("not a PEM private key"), std::string::npos) << error;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> rsa(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{1024}),
                                                            EVP_PKEY_free);
    ASSERT_TRUE(rsa);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), rsa.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    EXPECT_FALSE(SignUpdateList(std::string(data, static_cast<size_t>(size)), list, error));
    EXPECT_EQ(error, "the private key is not an Ed25519 key");
}

} // namespace
} // namespace lumbera
