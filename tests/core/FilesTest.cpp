// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Files.h"

#include "core/Error.h"
#include "support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelmor;

namespace {

// Exercises the file helpers on real files in temporary folders: share modes, whole and limited
// reads, writes, and the errors they give. The share tests keep one descriptor open in an inner
// block while further opens are tried, and leaving the block releases the file. contentsOf reads
// an open descriptor to its end and expects readAll to report 0.
std::string contentsOf(const FileDescriptor& file)
{
    std::string bytes;
    EXPECT_EQ(readAll(file.get(), bytes), 0);
    return bytes;
}

} // namespace

TEST(FileExists, OnlyRegularFilesCount)
{
    TempDir dir;
    EXPECT_TRUE(fileExists(dir.write("f", "x")));
    EXPECT_TRUE(fileExists(dir.write("empty", "")));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir.path("missing")));
    EXPECT_FALSE(fileExists(""));
}

TEST(SharedFiles, ShareModesKeepOutWhatTheyDeny)
{
    TempDir dir;
    const auto path = dir.write("f", "content");
    {
        // While the writer is open, a reader gets in only if it denies nothing, and a second
        // writer is refused.
        const auto writer = createForWriting(path);
        EXPECT_THROW(openForReading(path, ShareMode::Exclusive), OpenError);
        EXPECT_THROW(openForReading(path, ShareMode::DenyWrite), OpenError);
        EXPECT_NO_THROW(openForReading(path, ShareMode::DenyNone));
        EXPECT_THROW(createForWriting(path), CreateError);
    }
    {
        // Readers that deny writing can share the file with each other, but not with a writer or
        // an exclusive reader.
        const auto reader = openForReading(path, ShareMode::DenyWrite);
        EXPECT_NO_THROW(openForReading(path, ShareMode::DenyWrite));
        EXPECT_THROW(openForReading(path, ShareMode::Exclusive), OpenError);
        EXPECT_THROW(createForWriting(path), CreateError);
    }
    // Succeeds only because both blocks above have given up their descriptors.
    EXPECT_NO_THROW(openForReading(path, ShareMode::Exclusive));
}

TEST(SharedFiles, CreatingLeavesAFileInUseIntact)
{
    TempDir dir;
    const auto path = dir.write("f", "content");
    {
        // The refused create must not have emptied the file on its way to failing, which the read
        // after the block proves.
        const auto reader = openForReading(path, ShareMode::Exclusive);
        EXPECT_THROW(createForWriting(path), CreateError);
    }
    EXPECT_EQ(contentsOf(openForReading(path, ShareMode::DenyNone)), "content");

    // Three bytes replace seven, so leftovers of "content" would show. The writer has to be closed
    // before the exclusive open below can succeed.
    auto writer = createForWriting(path);
    EXPECT_EQ(writeAll(writer.get(), "new"), 0);
    EXPECT_EQ(writer.close(), 0);
    EXPECT_EQ(contentsOf(openForReading(path, ShareMode::Exclusive)), "new");
}

TEST(SharedFiles, ErrorsNameThePathAsGiven)
{
    TempDir dir;
    // A folder is refused with the same error type and message as a missing file.
    for (const std::string& path : {dir.path("missing"), dir.path()}) {
        try {
            openForReading(path, ShareMode::DenyNone);
            FAIL() << path;
        } catch (const OpenError& e) {
            EXPECT_EQ(e.message(), "Cannot open file " + path);
        }
    }
    try {
        createForWriting(dir.path("no/such/folder/f"));
        FAIL();
    } catch (const CreateError& e) {
        EXPECT_EQ(e.message(), "Cannot create file " + dir.path("no/such/folder/f"));
    }
}

TEST(WholeFiles, LargeFilesAreReadWhole)
{
    TempDir dir;
    std::string text(300000, '\0');
    // A period of 251 does not divide the usual power-of-two buffer sizes, so a lost or repeated
    // block shifts the pattern: 4096 bytes shift it by 80.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i % 251);
    const auto path = dir.write("big", text);
    EXPECT_EQ(contentsOf(openForReading(path, ShareMode::Exclusive)), text);
    const FileContents whole = readWholeFile(path);
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.bytes, text);
}

TEST(WholeFiles, OnlyARegularFileWithinItsLimitIsRead)
{
    TempDir dir;
    const auto text = dir.write("f", "contents");
    const auto fifo = dir.path("fifo");
    // A blocking open of a FIFO for reading waits for a writer, and none comes here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The limit is inclusive: the 8 bytes of "contents" pass at 8 and give nullopt at 7.
    EXPECT_EQ(readFile(text, ShareMode::Exclusive, 8), "contents");
    EXPECT_EQ(readFile(dir.write("empty", ""), ShareMode::Exclusive, 8), "");
    for (const auto& [path, limit] : {std::pair{text, std::uint64_t(7)},
                                      {dir.path("missing"), 100},
                                      {dir.path("missing/deeper"), 100},
                                      {dir.path(), 100},
                                      {fifo, 100}}) // never waited on
        EXPECT_EQ(readFile(path, ShareMode::Exclusive, limit), std::nullopt) << path;

    // Creating empties the file, so the "x" is gone and the DenyNone read returns an empty string.
    // A file in use throws, whereas a missing one gives nullopt.
    const auto writer = createForWriting(dir.write("held", "x"));
    EXPECT_THROW(readFile(dir.path("held"), ShareMode::Exclusive, 8), OpenError);
    EXPECT_EQ(readFile(dir.path("held"), ShareMode::DenyNone, 8), std::string());
}

TEST(WholeFiles, WhatCannotBeReadGivesTheSystemsReason)
{
    TempDir dir;
    // The errno value comes back in the result; nothing is thrown.
    EXPECT_EQ(readWholeFile(dir.path("missing")).error, ENOENT);
    EXPECT_EQ(readWholeFile(dir.path()).error, EISDIR);
}

TEST(WholeFiles, AFailedWriteGivesTheSystemsReason)
{
    TempDir dir;
    // Writing to a descriptor opened only for reading fails with EBADF, which writeAll returns.
    const FileDescriptor readOnly(::open(dir.write("f", "x").c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(writeAll(readOnly.get(), "more"), EBADF);
}
