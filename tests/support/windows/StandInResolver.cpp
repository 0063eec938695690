// SPDX-License-Identifier: GPL-3.0-or-later
// Host names that a test program resolves itself, to addresses on this
// machine, so a connection meets a host with several addresses: each answer
// lists them in the order given here. Other names go to the system's
// resolver. The platform layer calls getaddrinfo and freeaddrinfo through
// the pointers that the import library would give (__imp_...): a program
// linked with this file has these in their place, as a Linux test program's
// own getaddrinfo takes the C library's place.
#include "platform/windows/Winsock.h"

#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace {

struct StandInHost
{
    std::string_view name;
    std::vector<const char*> addresses;
};

// 127.0.0.2 and 127.0.0.3 are where the tests put an unanswered or closed
// port; 127.0.0.1 the test's server.
const std::vector<StandInHost>& standInHosts()
{
    static const std::vector<StandInHost> hosts = {
        {"unanswered-then-live.quelmor.test", {"127.0.0.2", "127.0.0.1"}},
        {"refused-then-live.quelmor.test", {"127.0.0.3", "127.0.0.1"}},
        {"unanswered-twice.quelmor.test", {"127.0.0.2", "127.0.0.3"}},
    };
    return hosts;
}

struct Entry
{
    addrinfo info;
    sockaddr_in address;
};

// Marks an answer made here, for freeaddrinfo to tell from the system's.
char kStandInMark[] = "stand-in";

// Every stand-in host's answer, made once and kept for the program's life:
// the callers only read them, and freeaddrinfo leaves them be.
std::map<std::string_view, std::vector<Entry>>& answers()
{
    static std::map<std::string_view, std::vector<Entry>> made = [] {
        std::map<std::string_view, std::vector<Entry>> lists;
        for (const StandInHost& host : standInHosts()) {
            std::vector<Entry>& entries = lists[host.name];
            entries.resize(host.addresses.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                Entry& entry = entries[i];
                entry.address.sin_family = AF_INET;
                inet_pton(AF_INET, host.addresses[i], &entry.address.sin_addr);
                entry.info.ai_family = AF_INET;
                entry.info.ai_socktype = SOCK_STREAM;
                entry.info.ai_protocol = IPPROTO_TCP;
                entry.info.ai_addrlen = sizeof entry.address;
                entry.info.ai_addr = reinterpret_cast<sockaddr*>(&entry.address);
                entry.info.ai_canonname = kStandInMark;
                entry.info.ai_next = i + 1 < entries.size() ? &entries[i + 1].info : nullptr;
            }
        }
        return lists;
    }();
    return made;
}

using GetAddrInfoFunction = int(WSAAPI*)(const char*, const char*, const addrinfo*, addrinfo**);
using FreeAddrInfoFunction = void(WSAAPI*)(addrinfo*);

template <typename Function> Function systemFunction(const char* name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"ws2_32.dll"), name)));
}

int WSAAPI standInGetAddrInfo(const char* node, const char* service, const addrinfo* hints,
                              addrinfo** result)
{
    if (node)
        if (const auto found = answers().find(node); found != answers().end()) {
            *result = &found->second.front().info;
            return 0;
        }
    static const auto system = systemFunction<GetAddrInfoFunction>("getaddrinfo");
    return system(node, service, hints, result);
}

void WSAAPI standInFreeAddrInfo(addrinfo* result)
{
    if (result && result->ai_canonname == kStandInMark)
        return;
    static const auto system = systemFunction<FreeAddrInfoFunction>("freeaddrinfo");
    system(result);
}

} // namespace

// The names the import library gives the pointers: decorated with the size
// of the arguments on 32-bit Windows, where the calls are stdcall.
#ifdef _WIN64
#define QUELMOR_IMPORT_NAME(name, bytes) "__imp_" name
#else
#define QUELMOR_IMPORT_NAME(name, bytes) "__imp__" name "@" bytes
#endif

extern "C" {
GetAddrInfoFunction standInGetAddrInfoPointer asm(QUELMOR_IMPORT_NAME("getaddrinfo",
                                                                      "16")) = standInGetAddrInfo;
FreeAddrInfoFunction standInFreeAddrInfoPointer asm(QUELMOR_IMPORT_NAME("freeaddrinfo",
                                                                        "4")) = standInFreeAddrInfo;
}
