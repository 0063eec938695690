// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

// The identities of the tests' TLS servers: a certificate with its private key.
enum class TestIdentity
{
    For127001,     // issued to 127.0.0.1 (address and name), self-signed
    ForAnotherName // issued to elsewhere.example only, self-signed
};

// The identity's certificate and private key, in PEM.
struct PemIdentity
{
    const char* certificate;
    const char* key;
};
PemIdentity pemOf(TestIdentity identity);

// Whether this machine's TLS can serve the tests.
bool tlsAvailable();

// Makes the process trust an identity's certificate for as long as it lives,
// as if it were in the system's store.
class TrustedCertificate
{
public:
    explicit TrustedCertificate(TestIdentity identity);
    ~TrustedCertificate();
    TrustedCertificate(const TrustedCertificate&) = delete;
    TrustedCertificate& operator=(const TrustedCertificate&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};
