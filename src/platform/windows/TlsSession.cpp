// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/TlsSession.h"

#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace quelmor::windows {
namespace {

// Records within a stream of bytes, memory that Schannel allocates for what
// it makes, its extended errors, and no check of the server's certificate of
// its own: ServerCertificate.cpp checks it, chain and name, with reasons.
constexpr ULONG kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                           ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                           ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                           ISC_REQ_MANUAL_CRED_VALIDATION;

// A server that asks for a client certificate is answered without one once.
constexpr int kMostCredentialRounds = 2;

// A TLS record starts with its type, from change_cipher_spec (20) to
// application_data (23), and the major version 3 of every SSL 3 and TLS.
constexpr unsigned char kFirstRecordType = 20;
constexpr unsigned char kLastRecordType = 23;
constexpr char kRecordMajorVersion = 3;

std::string statusReason(SECURITY_STATUS status)
{
    return systemReason(static_cast<unsigned long>(status));
}

} // namespace

TlsSession::TlsSession(const std::string& host)
    : serverName_(wideText(host).value_or(std::wstring()))
{
    SCHANNEL_CRED credentials{};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    // The protocol versions are the system's to choose (what its
    // administrator allows); no certificate of ours is offered.
    credentials.dwFlags =
        SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
    TimeStamp expiry{};
    const SECURITY_STATUS status =
        AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                  nullptr, &credentials, nullptr, nullptr, &credentials_, &expiry);
    if (status != SEC_E_OK) {
        failure_ = statusReason(status);
        return;
    }
    haveCredentials_ = true;
}

TlsSession::~TlsSession()
{
    if (haveContext_)
        DeleteSecurityContext(&context_);
    if (haveCredentials_)
        FreeCredentialsHandle(&credentials_);
}

TlsSession::Progress TlsSession::fail(SECURITY_STATUS status)
{
    failure_ = statusReason(status);
    return Progress::Failed;
}

TlsSession::Progress TlsSession::handshake(std::string& incoming, std::string& outgoing)
{
    if (!haveCredentials_)
        return Progress::Failed;
    // A server that answers in anything but TLS records (an http server
    // reached as https) is told at once: Schannel might wait for the rest of
    // a record whose length is two letters of an error page.
    if (!heardServer_ && haveContext_ && !incoming.empty()) {
        heardServer_ = true;
        const auto type = static_cast<unsigned char>(incoming[0]);
        if (type < kFirstRecordType || type > kLastRecordType ||
            (incoming.size() > 1 && incoming[1] != kRecordMajorVersion)) {
            failure_ = "the server does not speak TLS";
            return Progress::Failed;
        }
    }
    for (int credentialRounds = 0;;) {
        SecBuffer inBuffers[2] = {
            {ULONG(incoming.size()), SECBUFFER_TOKEN, incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr},
        };
        SecBufferDesc in{SECBUFFER_VERSION, 2, inBuffers};
        SecBuffer outBuffers[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc out{SECBUFFER_VERSION, 1, outBuffers};
        ULONG attributes = 0;
        const bool first = !haveContext_;
        const SECURITY_STATUS status = InitializeSecurityContextW(
            &credentials_, first ? nullptr : &context_,
            serverName_.empty() ? nullptr : serverName_.data(), kRequest, 0, 0,
            first ? nullptr : &in, 0, first ? &context_ : nullptr, &out, &attributes, nullptr);
        if (first && !FAILED(status))
            haveContext_ = true;
        if (outBuffers[0].pvBuffer) {
            if (!FAILED(status) || (attributes & ISC_RET_EXTENDED_ERROR))
                outgoing.append(static_cast<const char*>(outBuffers[0].pvBuffer),
                                outBuffers[0].cbBuffer);
            FreeContextBuffer(outBuffers[0].pvBuffer);
        }
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            return Progress::Continue;
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED &&
            status != SEC_I_INCOMPLETE_CREDENTIALS)
            return fail(status);
        if (!first) {
            // What the call did not take is the start of the next message.
            const bool extra = inBuffers[1].BufferType == SECBUFFER_EXTRA;
            incoming.erase(0, incoming.size() - (extra ? inBuffers[1].cbBuffer : 0));
        }
        if (status == SEC_E_OK) {
            const SECURITY_STATUS sizes =
                QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
            return sizes == SEC_E_OK ? Progress::Done : fail(sizes);
        }
        if (status == SEC_I_INCOMPLETE_CREDENTIALS) {
            if (++credentialRounds >= kMostCredentialRounds)
                return fail(status);
            continue;
        }
        if (incoming.empty())
            return Progress::Continue;
    }
}

Certificate TlsSession::serverCertificate() const
{
    PCCERT_CONTEXT certificate = nullptr;
    if (!haveContext_ ||
        QueryContextAttributesW(const_cast<CtxtHandle*>(&context_), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &certificate) != SEC_E_OK)
        return nullptr;
    return Certificate(certificate);
}

bool TlsSession::encrypt(std::string_view plain, std::string& outgoing)
{
    while (!plain.empty()) {
        const std::size_t chunk = std::min<std::size_t>(plain.size(), sizes_.cbMaximumMessage);
        const std::size_t start = outgoing.size();
        outgoing.resize(start + sizes_.cbHeader + chunk + sizes_.cbTrailer);
        char* const record = outgoing.data() + start;
        std::memcpy(record + sizes_.cbHeader, plain.data(), chunk);
        SecBuffer buffers[4] = {
            {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record},
            {ULONG(chunk), SECBUFFER_DATA, record + sizes_.cbHeader},
            {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record + sizes_.cbHeader + chunk},
            {0, SECBUFFER_EMPTY, nullptr},
        };
        SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
        if (const SECURITY_STATUS status = EncryptMessage(&context_, 0, &message, 0);
            status != SEC_E_OK) {
            outgoing.resize(start);
            fail(status);
            return false;
        }
        outgoing.resize(start + buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
        plain.remove_prefix(chunk);
    }
    return true;
}

TlsSession::Read TlsSession::decrypt(std::string& incoming, std::string& plain,
                                     std::string& outgoing)
{
    while (!incoming.empty()) {
        if (renegotiating_) {
            const Progress progress = handshake(incoming, outgoing);
            if (progress == Progress::Failed)
                return Read::Failed;
            if (progress == Progress::Continue)
                return Read::More;
            renegotiating_ = false;
            continue;
        }
        SecBuffer buffers[4] = {
            {ULONG(incoming.size()), SECBUFFER_DATA, incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr},
        };
        SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = DecryptMessage(&context_, &message, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            return Read::More;
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED) {
            fail(status);
            return Read::Failed;
        }
        // The record was decrypted in place: its bytes are taken before the
        // record leaves `incoming`. The first buffer is the record's header.
        std::size_t extra = 0;
        for (const SecBuffer& buffer : std::span(buffers).subspan(1)) {
            if (buffer.BufferType == SECBUFFER_DATA && buffer.pvBuffer)
                plain.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
            else if (buffer.BufferType == SECBUFFER_EXTRA)
                extra = buffer.cbBuffer;
        }
        incoming.erase(0, incoming.size() - std::min(extra, incoming.size()));
        if (status == SEC_I_CONTEXT_EXPIRED)
            return Read::Ended;
        // A handshake message within the session (a renegotiation, TLS 1.3's
        // session tickets or key updates) goes to the handshake, with the
        // bytes that follow the record, until it is done.
        if (status == SEC_I_RENEGOTIATE) {
            renegotiating_ = true;
            const Progress progress = handshake(incoming, outgoing);
            if (progress == Progress::Failed)
                return Read::Failed;
            if (progress == Progress::Continue)
                return Read::More;
            renegotiating_ = false;
        }
    }
    return Read::More;
}

} // namespace quelmor::windows
