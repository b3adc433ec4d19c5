#pragma once

#include <string>
#include <vector>

namespace lumbera::testing {

// A certificate and its private key, both PEM text.
struct PemIdentity {
    std::string certPem;
    std::string keyPem;
};

// Certificates made at test time (EC P-256, valid from an hour ago for a day), so that no tool or fixture
// file is needed. Names are "DNS:localhost" or "IP:127.0.0.1" subjectAltName entries.
PemIdentity MakeTestCa(const std::string& commonName);
// A server certificate for `names`, signed by `ca`.
PemIdentity MakeServerCertificate(const PemIdentity& ca, const std::vector<std::string>& names);
// A server certificate for `names` that signs itself, so that nobody's store trusts it.
PemIdentity MakeSelfSignedCertificate(const std::vector<std::string>& names);

} // namespace lumbera::testing
