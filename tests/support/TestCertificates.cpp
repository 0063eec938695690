// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestTls.h"

namespace {

// Throwaway self-signed certificates and keys for the tests' TLS servers only,
// valid from 2000 to 2100 so that no test depends on the clock. Made with the
// openssl command line tool ("ca -selfsign" with those dates), P-256 keys.

const char* const kServerCertificate = R"pem(-----BEGIN CERTIFICATE-----
MIIBdDCCARqgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABIC/Y3JE/AXS9M8t
nCD6nWKLnNl43JEJMT5bGpeUuFN0ObsvAcIgBxuTTSakVttmUc6T40dZodBNaXDY
y5LxHNSjWzBZMBoGA1UdEQQTMBGHBH8AAAGCCWxvY2FsaG9zdDAPBgNVHRMBAf8E
BTADAQH/MAsGA1UdDwQEAwIChDAdBgNVHQ4EFgQUHrsNaglXLGMdNo6ZxWlrSVfh
ToowCgYIKoZIzj0EAwIDSAAwRQIhAJqRzYusYq2DB/3Vlr5+19RumIdJ7nebdjha
r1gb1WIFAiBNJRI0sU8bBb1r24vJorUTT11N2Q2sosLGGhIFH2DM0w==
-----END CERTIFICATE-----
)pem";
const char* const kServerKey = R"pem(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgIOg8heeDobNEIVP7
YgoAvFsfRFSyO+3mXb2kjpN/C2uhRANCAASAv2NyRPwF0vTPLZwg+p1ii5zZeNyR
CTE+WxqXlLhTdDm7LwHCIAcbk00mpFbbZlHOk+NHWaHQTWlw2MuS8RzU
-----END PRIVATE KEY-----
)pem";
const char* const kOtherNameCertificate = R"pem(-----BEGIN CERTIFICATE-----
MIIBhjCCASygAwIBAgIBAjAKBggqhkjOPQQDAjAcMRowGAYDVQQDDBFlbHNld2hl
cmUuZXhhbXBsZTAgFw0wMDAxMDEwMDAwMDBaGA8yMTAwMDEwMTAwMDAwMFowHDEa
MBgGA1UEAwwRZWxzZXdoZXJlLmV4YW1wbGUwWTATBgcqhkjOPQIBBggqhkjOPQMB
BwNCAASiQwycI7AqqdgC7muBT+bb1XTisT3Lw3zGpoqA0/Mj06fzFh/A3khCkzXH
aYkFPXswmh3CLyhhp2xKTjMuphZ0o10wWzAcBgNVHREEFTATghFlbHNld2hlcmUu
ZXhhbXBsZTAPBgNVHRMBAf8EBTADAQH/MAsGA1UdDwQEAwIChDAdBgNVHQ4EFgQU
RktaPZqrhDXuzrw5XUYz9RNQReEwCgYIKoZIzj0EAwIDSAAwRQIgD+POzlGC1JH5
/YALDvptrZxcgrNU4ws4fi+Q1F1xpRwCIQDuvDY3jj6GDyv30rrf+Fj0+ISVwQSu
KM8VPqvjLZUQxg==
-----END CERTIFICATE-----
)pem";
const char* const kOtherNameKey = R"pem(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgqa9MrJxZQzi8mXIY
EN1tWwqrcHXG6CLrN9BhowxmXMmhRANCAASiQwycI7AqqdgC7muBT+bb1XTisT3L
w3zGpoqA0/Mj06fzFh/A3khCkzXHaYkFPXswmh3CLyhhp2xKTjMuphZ0
-----END PRIVATE KEY-----
)pem";

} // namespace

PemIdentity pemOf(TestIdentity identity)
{
    if (identity == TestIdentity::For127001)
        return {kServerCertificate, kServerKey};
    return {kOtherNameCertificate, kOtherNameKey};
}
