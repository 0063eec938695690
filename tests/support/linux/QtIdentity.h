// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TestTls.h"

#include <QSslCertificate>
#include <QSslKey>

// A test identity as Qt's TLS takes it.
QSslCertificate certificateOf(TestIdentity identity);
QSslKey keyOf(TestIdentity identity);
