// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/ServerCertificate.h"

#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace quelmor::windows {
namespace {

struct ChainRelease
{
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainRelease>;

struct EngineRelease
{
    void operator()(HCERTCHAINENGINE engine) const { CertFreeCertificateChainEngine(engine); }
};
using Engine = std::unique_ptr<std::remove_pointer_t<HCERTCHAINENGINE>, EngineRelease>;

// A chain engine of its own for each check, over the system's stores as they
// are now: the process's default engine keeps the roots it read first, so a
// root trusted since (by an administrator, or a test) would not count.
Engine freshEngine()
{
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = sizeof config;
    HCERTCHAINENGINE engine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &engine))
        return nullptr;
    return Engine(engine);
}

// The reasons in the words of Qt's TLS socket (QSslError), which the Linux
// edition shows, so that one fault reads the same in both editions.
constexpr const char* kNoCertificate = "The peer did not present any certificate";
constexpr const char* kOtherHost =
    "The host name did not match any of the valid hosts for this certificate";
constexpr const char* kIssuerNotFound =
    "The issuer certificate of a locally looked up certificate could not be found";
constexpr const char* kSelfSigned = "The certificate is self-signed, and untrusted";
constexpr const char* kUntrustedRoot =
    "The root certificate of the certificate chain is self-signed, and untrusted";
constexpr const char* kDistrusted = "The peer certificate is blacklisted";
constexpr const char* kRevoked = "The certificate has been revoked";
constexpr const char* kBadSignature = "The signature of the certificate is invalid";
constexpr const char* kExpired = "The certificate has expired";
constexpr const char* kNotYetValid = "The certificate is not yet valid";
constexpr const char* kWrongUsage = "The supplied certificate is unsuitable for this purpose";
constexpr const char* kInvalidCa = "One of the CA certificates is invalid";

// Whether the chain holds a certificate whose time has not come yet (rather
// than one whose time is over).
bool holdsFutureCertificate(const CERT_SIMPLE_CHAIN& chain)
{
    for (DWORD i = 0; i < chain.cElement; ++i) {
        const CERT_CHAIN_ELEMENT& element = *chain.rgpElement[i];
        if ((element.TrustStatus.dwErrorStatus & CERT_TRUST_IS_NOT_TIME_VALID) &&
            CertVerifyTimeValidity(nullptr, element.pCertContext->pCertInfo) < 0)
            return true;
    }
    return false;
}

// Revocation is not asked for (as Qt's socket does not ask for it): that its
// status is unknown is no fault; a certificate known to be revoked is.
constexpr DWORD kRevocationNotChecked =
    CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

// What the chain's own trust status finds wrong, whatever the SSL policy
// says of it: Wine's policy passes a chain that stops short of any root (a
// partial chain), so the status is read bit by bit.
std::optional<std::string> chainFailure(const CERT_CHAIN_CONTEXT& chain)
{
    const DWORD errors = chain.TrustStatus.dwErrorStatus & ~kRevocationNotChecked;
    if (errors == CERT_TRUST_NO_ERROR)
        return std::nullopt;
    const CERT_SIMPLE_CHAIN* simple = chain.cChain > 0 ? chain.rgpChain[0] : nullptr;
    if (errors & CERT_TRUST_IS_PARTIAL_CHAIN)
        return kIssuerNotFound;
    if (errors & CERT_TRUST_IS_UNTRUSTED_ROOT)
        return simple && simple->cElement == 1 ? kSelfSigned : kUntrustedRoot;
    if (errors & CERT_TRUST_IS_EXPLICIT_DISTRUST)
        return kDistrusted;
    if (errors & CERT_TRUST_IS_REVOKED)
        return kRevoked;
    if (errors & CERT_TRUST_IS_NOT_SIGNATURE_VALID)
        return kBadSignature;
    if (errors & CERT_TRUST_IS_NOT_TIME_VALID)
        return simple && holdsFutureCertificate(*simple) ? kNotYetValid : kExpired;
    if (errors & CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
        return kWrongUsage;
    if (errors & CERT_TRUST_INVALID_BASIC_CONSTRAINTS)
        return kInvalidCa;
    // Name constraints, policies, extensions, a cycle: Qt has no words of
    // its own for these, so the status itself is named.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(errors));
    return std::string("The certificate chain is not valid (trust status ") + hex + ")";
}

// The policy's verdicts in the same words; the system's text for others.
std::string policyFailure(DWORD error)
{
    switch (error) {
    case DWORD(CERT_E_UNTRUSTEDROOT):
        return kUntrustedRoot;
    case DWORD(CERT_E_CHAINING):
        return kIssuerNotFound;
    case DWORD(TRUST_E_CERT_SIGNATURE):
        return kBadSignature;
    case DWORD(CERT_E_CN_NO_MATCH):
        return kOtherHost;
    case DWORD(CERT_E_EXPIRED):
        return kExpired;
    case DWORD(CERT_E_WRONG_USAGE):
        return kWrongUsage;
    case DWORD(CERT_E_REVOKED):
        return kRevoked;
    default:
        return systemReason(error);
    }
}

// The address's bytes, when the host is an IPv4 or IPv6 address.
std::optional<std::string> addressBytes(const std::string& host)
{
    in_addr v4{};
    if (InetPtonA(AF_INET, host.c_str(), &v4) == 1)
        return std::string(reinterpret_cast<const char*>(&v4), sizeof v4);
    in6_addr v6{};
    if (InetPtonA(AF_INET6, host.c_str(), &v6) == 1)
        return std::string(reinterpret_cast<const char*>(&v6), sizeof v6);
    return std::nullopt;
}

// Whether the certificate names the address among its subject's
// alternative names (RFC 2818: an address is matched against iPAddress
// entries, never against a DNS name or the common name).
bool namesAddress(PCCERT_CONTEXT certificate, const std::string& address)
{
    const PCERT_EXTENSION extension =
        CertFindExtension(szOID_SUBJECT_ALT_NAME2, certificate->pCertInfo->cExtension,
                          certificate->pCertInfo->rgExtension);
    if (!extension)
        return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                             &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                std::string_view(reinterpret_cast<const char*>(entry.IPAddress.pbData),
                                 entry.IPAddress.cbData) == address;
    }
    LocalFree(names);
    return found;
}

} // namespace

std::optional<std::string> certificateFailure(PCCERT_CONTEXT certificate, const std::string& host)
{
    if (!certificate)
        return kNoCertificate;
    const auto serverName = wideText(host);
    if (!serverName)
        return kOtherHost;

    // The chain, from the certificates the server sent (in the certificate's
    // own store) to a root the system trusts, for authenticating a server.
    char serverAuthentication[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {serverAuthentication};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    const Engine engine = freshEngine();
    if (!engine)
        return "the certificate could not be checked: " + systemReason(GetLastError());
    PCCERT_CHAIN_CONTEXT chainContext = nullptr;
    if (!CertGetCertificateChain(engine.get(), certificate, nullptr, certificate->hCertStore,
                                 &chainPara, 0, nullptr, &chainContext))
        return "the certificate could not be checked: " + systemReason(GetLastError());
    const Chain chain(chainContext);
    if (auto failure = chainFailure(*chain))
        return failure;

    // The SSL policy judges the chain as a whole (trusted root, time, use)
    // and a host name. A host given as an address is matched here against
    // the addresses the certificate names, as not every system's policy
    // matches addresses (Wine's takes them for names, and fails them).
    const std::optional<std::string> address = addressBytes(host);
    if (address && !namesAddress(certificate, *address))
        return kOtherHost;
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = address ? nullptr : const_cast<wchar_t*>(serverName->c_str());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status))
        return "the certificate could not be checked: " + systemReason(GetLastError());
    if (status.dwError != 0)
        return policyFailure(status.dwError);
    return std::nullopt;
}

} // namespace quelmor::windows
