// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StreamAddress.h"

#include <gtest/gtest.h>
#include <string>

namespace quelmor {
namespace {

// Runs isNetworkStreamAddress over a list of addresses, each paired with whether it counts as a
// network stream. The suite instantiation turns every AddressCase into a separate run of the one
// TEST_P body, so a wrong answer fails its own run and prints the address. Accepted addresses have
// a known network scheme in any letter case, then "//" and a host; local paths, option-like words
// and other schemes are refused.
struct AddressCase
{
    std::string address;
    bool played;
};

// The fixture has no state of its own; it ties the parameter type to the suite name that TEST_P
// and the instantiation share.
class StreamAddressTest : public testing::TestWithParam<AddressCase>
{};

TEST_P(StreamAddressTest, OnlyNetworkSchemesArePlayed)
{
    EXPECT_EQ(isNetworkStreamAddress(GetParam().address), GetParam().played) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, StreamAddressTest,
    testing::Values(AddressCase{"http://radio.example/live.mp3", true},
                    AddressCase{"https://radio.example/live", true},
                    AddressCase{"HTTP://RADIO.EXAMPLE/", true}, AddressCase{"Https://x/", true},
                    AddressCase{"rtsp://cam.example/stream", true}, AddressCase{"rtsps://x/", true},
                    AddressCase{"rtmp://x/live", true}, AddressCase{"rtmps://x/live", true},
                    AddressCase{"mms://x/a", true}, AddressCase{"MMSH://x/a", true},
                    AddressCase{"av://lavfi:sine=d=0.2,ametadata=mode=print:file=/tmp/x", false},
                    AddressCase{"lavf://x", false}, AddressCase{"edl://a.mp3,0,1", false},
                    AddressCase{"memory://text", false}, AddressCase{"ytdl://abc", false},
                    AddressCase{"file:///etc/passwd", false},
                    AddressCase{"/home/user/a.mp3", false}, AddressCase{"music/a.mp3", false},
                    AddressCase{"radio.example/live", false},
                    AddressCase{"--log-file=/tmp/x", false}, AddressCase{"-", false},
                    AddressCase{"", false}, AddressCase{":http", false},
                    AddressCase{" http://x/", false}, AddressCase{"httpx://x/", false},
                    AddressCase{"ftp://x/a.mp3", false},
                    AddressCase{std::string("http\0://x", 9), false},
                    // mpv plays an address without "//" after its scheme
                    // as a local file, and Windows a "\\" one as a share.
                    AddressCase{"http:secret.wav", false}, AddressCase{"http:/local.wav", false},
                    AddressCase{"HTTP:local.wav", false}, AddressCase{"http:", false},
                    AddressCase{"http:\\\\host\\share\\x.wav", false},
                    AddressCase{"http:/\\host/x", false}, AddressCase{"https:\\/host/x", false},
                    // A host is needed after "//", wherever the authority
                    // ends.
                    AddressCase{"http://", false}, AddressCase{"http:///x.wav", false},
                    AddressCase{"http://\\\\host\\x.wav", false}, AddressCase{"http://?x", false},
                    AddressCase{"http://#x", false}, AddressCase{"http://user@/x", false},
                    AddressCase{"http://:8000/x", false}, AddressCase{"http://host\\x.wav", true},
                    AddressCase{"http://user:pw@host:8000/x", true},
                    AddressCase{"rtsp://[::1]:554/x", true}, AddressCase{"http://host?x", true}));

} // namespace
} // namespace quelmor
