// SPDX-License-Identifier: GPL-3.0-or-later
// What only Linux has of files: FIFOs and devices, permissions, and the
// descriptors the Linux-only parts work with.
#include "platform/linux/PosixFiles.h"

#include "support/HeldFile.h"
#include "support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelmor;

namespace {

std::string contentsOf(const FileDescriptor& file)
{
    std::string bytes;
    EXPECT_EQ(readAll(file.get(), bytes), 0);
    return bytes;
}

} // namespace

// A FIFO would keep an open waiting for a writer, a device may act merely on
// being opened: neither is opened, and neither is a file.
TEST(PosixFiles, WhatIsNoRegularFileIsNeverOpened)
{
    TempDir dir;
    const auto fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        std::string reason;
    };
    for (const Case& c :
         {Case{fifo, "it is not a regular file"}, Case{"/dev/zero", "it is not a regular file"},
          Case{dir.path(), "it is a folder"},
          Case{dir.path("missing"), "no such file or directory"}}) {
        SCOPED_TRACE(c.path);
        const OpenedForReading opened = openForReading(c.path, ShareMode::DenyWrite);
        EXPECT_FALSE(opened.file.isOpen());
        ASSERT_TRUE(opened.failure);
        EXPECT_EQ(opened.failure->reason, c.reason);
        std::string bytes;
        const FileRead read = readFileInto(c.path, ShareMode::DenyWrite, 100, bytes);
        EXPECT_FALSE(read.read);
        EXPECT_EQ(read.openFailure, std::nullopt);
        EXPECT_FALSE(fileExists(c.path));
    }
}

TEST(PosixFiles, AFileHeldByAnotherProgramIsToldAsSuch)
{
    TempDir dir;
    const auto path = dir.write("f", "content");
    const HeldFile writer(path, ShareMode::Exclusive);
    ASSERT_TRUE(writer.isHeld());
    const OpenedForReading opened = openForReading(path, ShareMode::DenyWrite);
    ASSERT_TRUE(opened.failure);
    EXPECT_EQ(opened.failure->kind, FileFailure::Kind::NoAccess);
    EXPECT_EQ(opened.failure->reason, "another program is using it");
    EXPECT_EQ(contentsOf(openForReading(path, ShareMode::DenyNone).file), "content");
}

TEST(PosixFiles, WholeFilesAreReadWithinTheirLimit)
{
    TempDir dir;
    std::string text(300000, 'x');
    const auto path = dir.write("big", text);
    const OpenedForReading opened = openForReading(path, ShareMode::DenyWrite);
    ASSERT_EQ(opened.failure, std::nullopt);
    EXPECT_EQ(readOpenFile(opened.file, text.size() - 1), std::nullopt);
    // Readers that let no one write share the file.
    const OpenedForReading again = openForReading(path, ShareMode::DenyWrite);
    ASSERT_EQ(again.failure, std::nullopt);
    EXPECT_EQ(readOpenFile(again.file, text.size()), text);
}

TEST(PosixFiles, AFailedWriteGivesTheSystemsErrorNumber)
{
    TempDir dir;
    const FileDescriptor readOnly(::open(dir.write("f", "x").c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(writeAll(readOnly.get(), "more"), EBADF);
}

TEST(PosixFiles, FailuresHaveTheKindTheCallerTellsApart)
{
    EXPECT_EQ(fileFailure(ENOENT).kind, FileFailure::Kind::NotFound);
    EXPECT_EQ(fileFailure(ENOTDIR).kind, FileFailure::Kind::NotFound);
    EXPECT_EQ(fileFailure(EISDIR).kind, FileFailure::Kind::NotAFile);
    EXPECT_EQ(fileFailure(EACCES).kind, FileFailure::Kind::NoAccess);
    EXPECT_EQ(fileFailure(ENOSPC).kind, FileFailure::Kind::Other);
    // The C library's sentence, read as a cause within a line.
    EXPECT_EQ(fileFailure(EACCES).reason, "permission denied");
    EXPECT_EQ(systemReason(ENOSPC), "no space left on device");
}

// An unreadable file is there but cannot be had: the reason says why.
TEST(PosixFiles, AFileWithoutReadPermissionCannotBeHad)
{
    TempDir dir;
    const auto path = dir.write("locked", "abc");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0);
    // Root reads every file, so the check runs as an unprivileged user then.
    const auto check = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(2);
        std::string bytes;
        const FileRead read = readFileInto(path, ShareMode::Exclusive, 100, bytes);
        std::_Exit(read.openFailure && read.openFailure->kind == FileFailure::Kind::NoAccess &&
                           read.openFailure->reason == "permission denied"
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST(UserMayWriteIn, OnlyFoldersThatExist)
{
    TempDir dir;
    EXPECT_TRUE(userMayWriteIn(dir.path()));
    EXPECT_FALSE(userMayWriteIn(dir.path("missing")));
    EXPECT_FALSE(userMayWriteIn(dir.write("file", "x")));
}
