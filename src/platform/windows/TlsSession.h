// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windows/Win32.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor::windows {

// A certificate context of the system's, released when it goes.
struct CertificateRelease
{
    void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateRelease>;

// The client's side of a TLS session through Schannel, on bytes only: what
// the server sent goes in, what to send it and what it said come out. The
// server's certificate is checked by its owner (ServerCertificate.h) once the
// handshake is done; Schannel is asked not to, since it would not tell why.
class TlsSession
{
public:
    // A session for the host (without brackets), which goes into the
    // handshake's server name for servers that keep several.
    explicit TlsSession(const std::string& host);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    enum class Progress
    {
        Continue, // more of the server's messages are needed
        Done,
        Failed // failure() tells why
    };
    // Takes the server's handshake messages from the front of `incoming`,
    // leaving what follows them, and appends the client's to `outgoing`. The
    // first call, with nothing in, starts the handshake.
    Progress handshake(std::string& incoming, std::string& outgoing);

    // The certificate the server showed, once the handshake is done.
    Certificate serverCertificate() const;

    // Appends the bytes as TLS records to `outgoing`; false when that failed.
    bool encrypt(std::string_view plain, std::string& outgoing);

    enum class Read
    {
        More,  // the session goes on
        Ended, // the server ended it (close_notify)
        Failed // failure() tells why
    };
    // Takes the whole records at the front of `incoming` and appends what
    // they held to `plain`; what the session must answer goes to `outgoing`.
    Read decrypt(std::string& incoming, std::string& plain, std::string& outgoing);

    // Why the session could not be had or failed, for a person.
    const std::string& failure() const { return failure_; }

private:
    Progress fail(SECURITY_STATUS status);

    std::wstring serverName_;
    CredHandle credentials_{};
    CtxtHandle context_{};
    bool haveCredentials_ = false;
    bool haveContext_ = false;
    // The server's first bytes were seen.
    bool heardServer_ = false;
    // The server began a new handshake within the session.
    bool renegotiating_ = false;
    SecPkgContext_StreamSizes sizes_{};
    std::string failure_;
};

} // namespace quelmor::windows
