// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/ServerCertificate.h"

#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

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

// The policy's verdicts in a person's words; the system's text for others.
std::string policyFailure(DWORD error)
{
    switch (error) {
    case DWORD(CERT_E_UNTRUSTEDROOT):
    case DWORD(CERT_E_CHAINING):
    case DWORD(TRUST_E_CERT_SIGNATURE):
        return "the certificate is not trusted";
    case DWORD(CERT_E_CN_NO_MATCH):
        return "the certificate is for another host name";
    case DWORD(CERT_E_EXPIRED):
        return "the certificate has expired or is not valid yet";
    case DWORD(CERT_E_WRONG_USAGE):
        return "the certificate is not for a web server";
    case DWORD(CERT_E_REVOKED):
        return "the certificate has been revoked";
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
        return "the server showed no certificate";
    const auto serverName = wideText(host);
    if (!serverName)
        return "the certificate is for another host name";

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

    // The SSL policy judges the chain as a whole (trusted root, time, use)
    // and a host name. A host given as an address is matched here against
    // the addresses the certificate names, as not every system's policy
    // matches addresses (Wine's takes them for names, and fails them).
    const std::optional<std::string> address = addressBytes(host);
    if (address && !namesAddress(certificate, *address))
        return "the certificate is for another host name";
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
