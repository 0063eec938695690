// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestTls.h"

#include "support/linux/QtIdentity.h"

#include <QSslConfiguration>
#include <QSslSocket>

// Turns the test identities' PEM text into Qt certificates and keys, and can trust one as a CA
// through Qt's default configuration, which sockets created afterwards take up.
bool tlsAvailable()
{
    return QSslSocket::supportsSsl();
}

struct TrustedCertificate::State
{
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
};

TrustedCertificate::TrustedCertificate(TestIdentity identity) : state_(std::make_unique<State>())
{
    QSslConfiguration trusting = state_->saved;
    trusting.addCaCertificate(certificateOf(identity));
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustedCertificate::~TrustedCertificate()
{
    // The whole saved configuration comes back, so objects whose lifetimes overlap must end in
    // reverse order.
    QSslConfiguration::setDefaultConfiguration(state_->saved);
}

QSslCertificate certificateOf(TestIdentity identity)
{
    return QSslCertificate(QByteArray(pemOf(identity).certificate), QSsl::Pem);
}

QSslKey keyOf(TestIdentity identity)
{
    return QSslKey(QByteArray(pemOf(identity).key), QSsl::Ec, QSsl::Pem);
}
