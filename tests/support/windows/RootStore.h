// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The user's store of trusted roots, which every program's certificate
// checks use; in the tests, the Wine prefix's.

// A certificate in PEM as its DER bytes.
std::string derOfPem(const std::string& pem);
// Trusts the certificate (DER) as a root; false when the store refused.
bool trustAsRoot(const std::string& der);
// Trusts it no longer.
void distrustAsRoot(const std::string& der);
