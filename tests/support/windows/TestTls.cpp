// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestTls.h"

#include "support/windows/RootStore.h"

#include <stdexcept>
#include <string>

// Schannel is part of Windows; the tests' servers' side of it is the TLS
// front's (TlsFront.h).
bool tlsAvailable()
{
    return true;
}

// Trusted as Windows trusts a certificate: in the user's store of roots. The
// store is the Wine prefix's, shared by the tests that run meanwhile, so the
// tests that trust a certificate or count on it not being trusted run one at
// a time (tests/CMakeLists.txt), and the certificate goes again afterwards.
struct TrustedCertificate::State
{
    std::string der;
};

TrustedCertificate::TrustedCertificate(TestIdentity identity) : state_(std::make_unique<State>())
{
    state_->der = derOfPem(pemOf(identity).certificate);
    if (!trustAsRoot(state_->der))
        throw std::runtime_error("the test certificate cannot be trusted");
}

TrustedCertificate::~TrustedCertificate()
{
    distrustAsRoot(state_->der);
}
