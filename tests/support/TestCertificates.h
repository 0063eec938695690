// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSslCertificate>
#include <QSslKey>

// A certificate with its private key for a test's TLS server.
struct TestIdentity
{
    QSslCertificate certificate;
    QSslKey key;
};

// Issued to 127.0.0.1 (address and name), self-signed.
TestIdentity serverFor127001();
// Issued to elsewhere.example only, self-signed.
TestIdentity serverForAnotherName();
