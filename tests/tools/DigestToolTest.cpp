// quelmor-digest run as a publisher runs it: as a process, on real files.
#include "digest/Md5.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quelmor;

namespace {

struct ToolResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string line(const std::string& bytes, const std::string& name)
{
    return digestTextOf(bytes) + "  " + name + "\n";
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string reason(int error)
{
    return std::strerror(error);
}

// Several read pieces long and of no period, so a lost, repeated or reordered
// piece changes the digest.
std::string largeContents()
{
    std::mt19937 random(20240601);
    std::string bytes(1024 * 1024 + 13, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

class DigestToolTest : public ::testing::Test
{
protected:
    ToolResult run(const std::vector<std::string>& arguments, const std::string& input = {},
                   const QString& tool = QStringLiteral(QUELMOR_DIGEST_TOOL))
    {
        QStringList list;
        for (const auto& argument : arguments)
            list << QString::fromStdString(argument);
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(dir.path()));
        if (unprivileged)
            process.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(127);
            });
        process.start(tool, list);
        EXPECT_TRUE(process.waitForStarted(30000));
        process.write(input.data(), static_cast<qint64>(input.size()));
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    TempDir dir;
    bool unprivileged = false; // run the tool as user nobody, when we are root
    const std::string binary{"a\0b\r\nc", 6};
};

} // namespace

TEST_F(DigestToolTest, PrintsOneLinePerFileWithTheNameAsGiven)
{
    const std::string large = largeContents();
    dir.write("abc", "abc");
    dir.write("empty", "");
    dir.write("two words.bin", binary);
    dir.write("large", large);
    dir.write("-x", "dash");
    const std::string absolute = dir.path("abc");

    const auto result = run({"abc", "empty", "two words.bin", "large", absolute, "--", "-x"});

    EXPECT_EQ(result.out, "2c62c36f7343aff5f57725a3f786e222  abc\n" + line("", "empty") +
                              line(binary, "two words.bin") + line(large, "large") +
                              line("abc", absolute) + line("dash", "-x"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
}

TEST_F(DigestToolTest, ReadsStandardInputWithoutFileOrForDash)
{
    dir.write("abc", "abc");
    const struct
    {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{}, line(binary, "-")},
        {{"-"}, line(binary, "-")},
        {{"abc", "-"}, line("abc", "abc") + line(binary, "-")},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments, binary);
        EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
    }
}

TEST_F(DigestToolTest, ReportsFilesThatCannotBeReadAndDoesTheOthers)
{
    dir.write("abc", "abc");
    dir.write("b", "b");
    std::filesystem::create_directory(dir.path("folder"));

    const auto result = run({"missing", "abc", "folder", "b"});

    EXPECT_EQ(result.out, line("abc", "abc") + line("b", "b"));
    EXPECT_NE(result.err.find("missing: " + reason(ENOENT)), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("folder: " + reason(EISDIR)), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(DigestToolTest, ReportsAFileWithoutReadPermission)
{
    dir.write("locked", "locked");
    std::filesystem::permissions(dir.path("locked"), std::filesystem::perms::none);
    // Root reads every file: then the tool runs as user nobody, from a copy in
    // the test's folder, which that user can reach wherever the build lies.
    QString tool = QStringLiteral(QUELMOR_DIGEST_TOOL);
    if (::geteuid() == 0) {
        unprivileged = true;
        const auto copy = dir.path("quelmor-digest");
        std::filesystem::copy_file(QUELMOR_DIGEST_TOOL, copy);
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        tool = QString::fromStdString(copy);
    }

    const auto result = run({"locked"}, {}, tool);

    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("locked: " + reason(EACCES)), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(DigestToolTest, CheckGivesAVerdictForEveryListedFile)
{
    const std::string large = largeContents();
    dir.write("abc", "abc");
    dir.write("with space", binary);
    dir.write("large", large);
    dir.write("list.md5", line("abc", "abc") +                             // OK
                              digestTextOf("other") + "  with space\r\n" + // FAILED, CR LF
                              upper(digestTextOf("abc")) + "  abc\n" +     // FAILED: case counts
                              line("", "missing") +                        // FAILED open or read
                              "not a digest line\n" +                      // line 5: malformed
                              digestTextOf(large) + " *large\r\n"); // OK, md5sum's binary mark

    const auto result = run({"-c", "list.md5"});

    EXPECT_EQ(result.out, "abc: OK\nwith space: FAILED\nabc: FAILED\n"
                          "missing: FAILED open or read\nlarge: OK\n");
    EXPECT_NE(result.err.find("missing: " + reason(ENOENT)), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("list.md5: line 5: "), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(DigestToolTest, CheckSucceedsWhenEveryFileMatches)
{
    dir.write("abc", "abc");
    dir.write("with space", binary);
    const std::string list = digestTextOf("abc") + "  abc\r\n" + line(binary, "with space");
    dir.write("list.md5", list);
    const std::vector<std::string> invocations[] = {
        {"-c", "list.md5"}, {"--check", "list.md5"}, {"-c", "-"}, {"-c"}};
    for (const auto& arguments : invocations) {
        const auto result = run(arguments, list);
        EXPECT_EQ(result.out, "abc: OK\nwith space: OK\n") << testing::PrintToString(arguments);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 0);
    }
}

TEST_F(DigestToolTest, CheckReportsEveryMalformedLineByNumber)
{
    dir.write("abc", "abc");
    const std::string digest = digestTextOf("abc");
    const std::string lines[] = {
        digest + " abc",                  // one space
        digest.substr(1) + "  abc",       // 31 digits
        "g" + digest.substr(1) + "  abc", // not a hexadecimal digit
        digest + "  ",                    // no name
        "",                               // empty line
        digest + "  abc\n\r",             // fine, then a line of only CR LF
    };
    std::string list;
    for (const auto& text : lines)
        list += text + "\n";
    dir.write("list.md5", list);

    const auto result = run({"-c", "list.md5"});

    EXPECT_EQ(result.out, "abc: OK\n");
    for (int number = 1; number <= 5; ++number)
        EXPECT_NE(result.err.find("list.md5: line " + std::to_string(number) + ": "),
                  std::string::npos)
            << result.err;
    EXPECT_NE(result.err.find("list.md5: line 7: "), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(DigestToolTest, CheckFailsOnAListThatCannotBeReadOrIsEmpty)
{
    dir.write("empty.md5", "");
    const auto missing = run({"-c", "nolist.md5"});
    EXPECT_NE(missing.err.find("nolist.md5: " + reason(ENOENT)), std::string::npos);
    EXPECT_EQ(missing.exitCode, 1);

    const auto empty = run({"-c", "empty.md5"});
    EXPECT_NE(empty.err.find("empty.md5: "), std::string::npos);
    EXPECT_EQ(empty.exitCode, 1);
}

TEST_F(DigestToolTest, HelpSucceedsAndUnknownOptionsPointToIt)
{
    const auto help = run({"--help"});
    EXPECT_NE(help.out.find("--check"), std::string::npos);
    EXPECT_NE(help.out.find("FAILED open or read"), std::string::npos);
    EXPECT_EQ(help.exitCode, 0);

    for (const char* option : {"--bogus", "-x", "-cx"}) {
        const auto result = run({option, "file"});
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(option), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
        EXPECT_EQ(result.exitCode, 2);
    }
}
