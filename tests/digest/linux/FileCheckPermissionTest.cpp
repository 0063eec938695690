// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a file its reader may not read, as Linux denies it.
#include "core/Error.h"
#include "digest/FileCheck.h"
#include "digest/Md5.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelmor;

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

} // namespace

TEST(ReadVerifiedFile, FileWithoutReadPermissionRaisesTheOpenError)
{
    TempDir dir;
    const auto path = dir.write("locked", "abc");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0);
    // Root reads every file, so the check runs as an unprivileged user then.
    const auto check = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(2);
        try {
            readVerifiedFile(path, digestTextOf("abc"), kNoLimit);
        } catch (const OpenError& e) {
            std::_Exit(e.message() == "Cannot open file " + path ? 0 : 3);
        }
        std::_Exit(1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}
