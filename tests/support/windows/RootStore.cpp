// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windows/RootStore.h"

#include "platform/windows/Win32.h"

#include <stdexcept>

// Converts test certificates from PEM to DER and adds them to or removes them from the current
// user's root store. The DER bytes are what both store functions take, and removal looks for that
// same certificate.
std::string derOfPem(const std::string& pem)
{
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr))
        throw std::runtime_error("a test certificate is no PEM");
    // The first call only asked for the size; this one fills the buffer.
    std::string der(size, '\0');
    CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER,
                         reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    der.resize(size);
    return der;
}

bool trustAsRoot(const std::string& der)
{
    return CertAddEncodedCertificateToSystemStoreW(
               L"Root", reinterpret_cast<const BYTE*>(der.data()), DWORD(der.size())) != 0;
}

void distrustAsRoot(const std::string& der)
{
    // The store as the registry keeps it: the system store of roots that a
    // program opens may show more than it can remove.
    const HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                           CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!roots)
        return;
    // The search compares against a certificate context, so the bytes are first made into one.
    if (const PCCERT_CONTEXT wanted = CertCreateCertificateContext(
            X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), DWORD(der.size()))) {
        // Deleting also frees the found context, even when it fails, so only the wanted one is
        // freed below.
        if (const PCCERT_CONTEXT found = CertFindCertificateInStore(
                roots, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr))
            CertDeleteCertificateFromStore(found);
        CertFreeCertificateContext(wanted);
    }
    CertCloseStore(roots, 0);
}
