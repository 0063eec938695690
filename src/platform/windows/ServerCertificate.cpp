// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/ServerCertificate.h"

#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

#include <memory>

namespace quelmor::windows {
namespace {

struct ChainRelease
{
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainRelease>;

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
    PCCERT_CHAIN_CONTEXT chainContext = nullptr;
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara,
                                 0, nullptr, &chainContext))
        return "the certificate could not be checked: " + systemReason(GetLastError());
    const Chain chain(chainContext);

    // The SSL policy judges the chain as a whole and the host name.
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(serverName->c_str());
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
