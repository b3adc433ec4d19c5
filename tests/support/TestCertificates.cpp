/*
 * Builds X.509 certificates and their keys in memory with OpenSSL and hands them back as PEM text.
 * The public makers all go through Issue, which draws a fresh key, fills in the certificate, adds
 * its extensions and signs it last. A CA travels between calls only as PEM, so it is parsed back
 * before it can sign a server certificate. A step that fails under Check throws instead of
 * yielding a half-made certificate.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lumbera::testing {

namespace {

template <auto Free> struct Deleter {
    template <class T> void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("making a test certificate: ") + what + " failed");
    }
}

// The BIO owns the bytes that data points at, so they are copied out by length before the caller's
// BioPtr frees them.
std::string Text(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string KeyPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase: the key is written unencrypted, so ReadKey can load it without
    // asking for one.
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing the key");
    return Text(bio.get());
}

std::string CertPem(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_X509(bio.get(), cert) == 1, "writing the certificate");
    return Text(bio.get());
}

KeyPtr ReadKey(const std::string& pem) {
    // The memory BIO reads from pem in place, so the string has to outlive it.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    Check(key != nullptr, "reading the issuer key");
    return key;
}

CertPtr ReadCert(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    Check(cert != nullptr, "reading the issuer certificate");
    return cert;
}

// The value uses OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. X509_add_ext stores a copy, so ext is freed here in either case, and before the Check that
// may throw.
void AddExtension(X509* cert, X509V3_CTX& ctx, int nid, const std::string& value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, value.c_str());
    const int added = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    Check(added == 1, "adding an extension");
}

// Borrowed pointers: MakeServerCertificate keeps the owners alive until Issue has returned.
struct Issuer {
    X509* cert;
    EVP_PKEY* key;
};

// No issuer: the certificate signs itself.
PemIdentity Issue(const std::string& commonName, const std::vector<std::string>& names, bool isCa,
                  std::optional<Issuer> issuer) {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "generating a key");
    CertPtr cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    Check(X509_set_version(cert.get(), 2) == 1, "setting the version");
    uint32_t serial = 0;
    Check(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1, "drawing a serial");
    // The shift leaves 31 bits, so the serial is not negative even where long has 32 bits:
    // 0xFFFFFFFF becomes 0x7FFFFFFF.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(serial >> 1));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    Check(X509_set_pubkey(cert.get(), key.get()) == 1, "setting the public key");
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Lumbera tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    // Without an issuer both fall back to the new certificate and its own key. The subject must be
    // filled in by now, because its name is copied as the issuer name.
    X509* issuerCert = issuer ? issuer->cert : cert.get();
    EVP_PKEY* issuerKey = issuer ? issuer->key : key.get();
    Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert)) == 1, "setting the issuer");

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells "hash" whose public key to digest and "keyid" which issuer to take the
    // identifier from, so the public key has to be set before this.
    X509V3_set_ctx(&ctx, issuerCert, cert.get(), nullptr, nullptr, 0);
    AddExtension(cert.get(), ctx, NID_subject_key_identifier, "hash");
    if (isCa) {
        AddExtension(cert.get(), ctx, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), ctx, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), ctx, NID_key_usage, "critical,digitalSignature");
        AddExtension(cert.get(), ctx, NID_ext_key_usage, "serverAuth");
    }
    if (issuer) {
        AddExtension(cert.get(), ctx, NID_authority_key_identifier, "keyid:always");
    }
    if (!names.empty()) {
        std::string list;
        for (const std::string& n : names) {
            list += (list.empty() ? "" : ",") + n;
        }
        AddExtension(cert.get(), ctx, NID_subject_alt_name, list);
    }
    // The signature covers everything set above, so a change to the certificate after this would
    // make it invalid.
    Check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signing");
    return {CertPem(cert.get()), KeyPem(key.get())};
}

} // namespace

PemIdentity MakeTestCa(const std::string& commonName) { return Issue(commonName, {}, true, std::nullopt); }

PemIdentity MakeServerCertificate(const PemIdentity& ca, const std::vector<std::string>& names) {
    const CertPtr caCert = ReadCert(ca.certPem);
    const KeyPtr caKey = ReadKey(ca.keyPem);
    return Issue("test server", names, false, Issuer{caCert.get(), caKey.get()});
}

PemIdentity MakeSelfSignedCertificate(const std::vector<std::string>& names) {
    return Issue("untrusted test server", names, false, std::nullopt);
}

} // namespace lumbera::testing
