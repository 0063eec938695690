// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-digest run as a publisher runs it: as a process, on real files.
#include "digest/Md5.h"
#include "support/TempDir.h"
#include "tools/ToolRun.h"

#include <QProcess>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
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
    for (const char* option :
         {"-c, --check", "-b, --binary", "-t, --text", "-z, --zero", "--ignore-missing", "--quiet",
          "--status", "--strict", "-w, --warn", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("FAILED open or read"), std::string::npos);
    // A check of a list that names a FIFO or /dev/zero waits, as md5sum's
    // does: the user is told so.
    EXPECT_NE(help.out.find("A check waits on such a name for ever"), std::string::npos);
    EXPECT_EQ(help.exitCode, 0);

    for (const char* option : {"--bogus", "-x", "-cx"}) {
        const auto result = run({option, "file"});
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(option), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
        EXPECT_EQ(result.exitCode, 2);
    }
}

// A name holding a line break or a backslash is written as md5sum writes it,
// so that a check reads back the list the tool printed.
TEST_F(DigestToolTest, NamesWithLineBreaksOrBackslashesAreEscapedAndReadBack)
{
    const std::string names[] = {"a\nb", "c\\d", "e\rf", "\\", "plain"};
    for (const auto& name : names)
        dir.write(name, "bytes of " + name);

    const auto printed = run({"a\nb", "c\\d", "e\rf", "\\", "plain"});

    EXPECT_EQ(printed.out, "\\" + digestTextOf("bytes of a\nb") + "  a\\nb\n" + "\\" +
                               digestTextOf("bytes of c\\d") + "  c\\\\d\n" + "\\" +
                               digestTextOf("bytes of e\rf") + "  e\\rf\n" + "\\" +
                               digestTextOf("bytes of \\") + "  \\\\\n" +
                               digestTextOf("bytes of plain") + "  plain\n");
    EXPECT_EQ(printed.exitCode, 0);

    dir.write("list.md5", printed.out);
    const auto checked = run({"-c", "list.md5"});
    EXPECT_EQ(checked.out, "\\a\\nb: OK\n\\c\\\\d: OK\n\\e\\rf: OK\n\\\\\\: OK\nplain: OK\n");
    EXPECT_EQ(checked.err, "");
    EXPECT_EQ(checked.exitCode, 0);

    // An escape md5sum never writes makes the line malformed; a list written
    // by hand without the mark keeps its backslashes.
    dir.write("bad.md5", "\\" + digestTextOf("bytes of plain") + "  pl\\ain\n" +
                             digestTextOf("bytes of c\\d") + "  c\\d\n");
    const auto bad = run({"-c", "bad.md5"});
    EXPECT_EQ(bad.out, "\\c\\\\d: OK\n");
    EXPECT_NE(bad.err.find("bad.md5: line 1: improperly formatted"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.exitCode, 1);
}

// A check's verdicts and messages are read on a terminal: there a listed
// name's control characters are shown escaped, the line marked as md5sum marks
// an escaped name. A printed list is a file format and keeps its names as md5sum
// writes them.
TEST_F(DigestToolTest, ControlCharactersInNamesReachTheTerminalEscaped)
{
    const std::string name = "a\x1b[2Jb";
    dir.write(name, "bytes");

    const auto printed = run({name});
    dir.write("list.md5", printed.out + line("gone", "gone\x1b]0;owned\x07"));
    const auto checked = run({"-c", "list.md5"});

    EXPECT_EQ(printed.out, line("bytes", name));
    EXPECT_EQ(checked.out, "\\a\\x1b[2Jb: OK\n\\gone\\x1b]0;owned\\x07: FAILED open or read\n");
    EXPECT_EQ(checked.err, "quelmor-digest: gone\\x1b]0;owned\\x07: No such file or directory\n"
                           "quelmor-digest: WARNING: 1 listed file could not be read\n");
    EXPECT_EQ(checked.exitCode, 1);
}

// However long a line of a list, it is read in the same memory: the tool runs
// with 128 MiB of address space through a line of 256 MiB (a file with a hole,
// so the test writes little), and goes on with the lines after it.
TEST_F(DigestToolTest, CheckSkipsOverlongLinesWithoutHoldingThem)
{
    dir.write("abc", "abc");
    const std::string good = line("abc", "abc");
    const std::string list = dir.write("long.md5", digestTextOf("abc") + "  ");
    std::filesystem::resize_file(list, 256 * 1024 * 1024);
    std::ofstream(list, std::ios::binary | std::ios::app) << "\n"
                                                          << good << std::string(20000, 'x');

    const auto result = runTool({.program = QUELMOR_DIGEST_TOOL,
                                 .arguments = {"-c", "long.md5"},
                                 .workingDirectory = dir.path(),
                                 .inChild = addressSpaceOf(128ul << 20)});

    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.out, "abc: OK\n");
    EXPECT_NE(result.err.find("long.md5: line 1: improperly formatted: longer than 16384 bytes"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("long.md5: line 3: improperly formatted: longer than 16384 bytes"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("WARNING: 2 lines are improperly formatted"), std::string::npos);
    EXPECT_EQ(result.exitCode, 1);
}

// md5sum's --quiet and --status, and its closing warnings, counted per list.
TEST_F(DigestToolTest, QuietAndStatusSilenceTheCheckAsMd5sumDoes)
{
    dir.write("abc", "abc");
    dir.write("b", "b");
    const std::string list = line("abc", "abc") + line("other", "b") + line("x", "missing") +
                             line("b", "b") + "malformed\n" + line("x", "b");
    dir.write("list.md5", list);
    const std::string warnings = "quelmor-digest: WARNING: 1 line is improperly formatted\n"
                                 "quelmor-digest: WARNING: 1 listed file could not be read\n"
                                 "quelmor-digest: WARNING: 2 computed digests did NOT match\n";
    const struct
    {
        std::vector<std::string> arguments;
        std::string out;
        bool warned;
    } cases[] = {
        {{"-c", "list.md5"},
         "abc: OK\nb: FAILED\nmissing: FAILED open or read\nb: OK\nb: FAILED\n",
         true},
        {{"-c", "--quiet", "list.md5"},
         "b: FAILED\nmissing: FAILED open or read\nb: FAILED\n",
         true},
        {{"--status", "-c", "list.md5"}, "", false},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.err.ends_with(warnings), c.warned) << result.err;
        // A file that cannot be read and a malformed line are errors, said even with --status.
        EXPECT_NE(result.err.find("missing: " + reason(ENOENT)), std::string::npos);
        EXPECT_NE(result.err.find("list.md5: line 5: improperly formatted"), std::string::npos);
        EXPECT_EQ(result.exitCode, 1);
    }

    const std::string good = line("abc", "abc") + line("b", "b");
    dir.write("good.md5", good);
    for (const std::string option : {"--quiet", "--status"}) {
        const auto passed = run({"-c", option, "good.md5"});
        EXPECT_EQ(passed.out, "");
        EXPECT_EQ(passed.err, "");
        EXPECT_EQ(passed.exitCode, 0);
        // Without --check they mean nothing.
        const auto misplaced = run({option, "abc"});
        EXPECT_EQ(misplaced.exitCode, 2);
        EXPECT_NE(misplaced.err.find(option), std::string::npos);
    }
}

// md5sum's -b, -t and -z shape the printed lines; a check reads back what -b prints.
TEST_F(DigestToolTest, BinaryTextAndZeroShapeThePrintedLinesAsMd5sumDoes)
{
    dir.write("abc", "abc");
    dir.write("a\nb", "ab");
    dir.write("c\\d", "cd");
    const std::string abc = digestTextOf("abc");
    const std::string ab = digestTextOf("ab");
    const std::string cd = digestTextOf("cd");
    const struct
    {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"-b", "abc"}, abc + " *abc\n"},
        {{"--binary", "abc", "c\\d"}, abc + " *abc\n\\" + cd + " *c\\\\d\n"},
        {{"-t", "abc"}, abc + "  abc\n"},
        {{"--text", "abc"}, abc + "  abc\n"},
        {{"-b", "-t", "abc"}, abc + "  abc\n"}, // the last of them counts
        {{"-t", "-b", "abc"}, abc + " *abc\n"},
        // NUL ends each line, so names need no escapes and lines no mark.
        {{"-z", "abc", "a\nb", "c\\d"},
         abc + "  abc" + '\0' + ab + "  a\nb" + '\0' + cd + "  c\\d" + '\0'},
        {{"--zero", "-b", "a\nb"}, ab + " *a\nb" + '\0'},
        {{"-z"}, digestTextOf(binary) + "  -" + '\0'},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments, binary);
        EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 0);
    }

    const auto printed = run({"-b", "abc", "a\nb", "c\\d"});
    dir.write("list.md5", printed.out);
    const auto checked = run({"-c", "list.md5"});
    EXPECT_EQ(checked.out, "abc: OK\n\\a\\nb: OK\n\\c\\\\d: OK\n");
    EXPECT_EQ(checked.exitCode, 0);
}

// --ignore-missing passes over files that are not there, and nothing else;
// --strict and -w ask for what a check always does.
TEST_F(DigestToolTest, CheckOptionsOfMd5sum)
{
    dir.write("abc", "abc");
    dir.write("b", "b");
    std::filesystem::create_directory(dir.path("folder"));
    const std::string ok = line("abc", "abc");
    const std::string missing = line("x", "missing");
    const std::string mismatched = line("other", "b");
    const std::string verifiedNone = "quelmor-digest: list.md5: no file was verified\n";
    const struct
    {
        std::vector<std::string> options;
        std::string list;
        std::string out;
        std::string err; // what standard error holds, or ends with
        int exitCode;
    } cases[] = {
        {{"--ignore-missing"}, missing + ok + missing, "abc: OK\n", "", 0},
        {{"--ignore-missing", "--status"}, missing + ok, "", "", 0},
        {{"--ignore-missing", "--quiet"}, ok + missing, "", "", 0},
        // A list whose files are all gone verifies nothing, which is no success.
        {{"--ignore-missing"}, missing, "", verifiedNone, 1},
        {{"--ignore-missing", "--status"}, missing + missing, "", verifiedNone, 1},
        {{"--ignore-missing"},
         missing + mismatched,
         "b: FAILED\n",
         verifiedNone + "quelmor-digest: WARNING: 1 computed digest did NOT match\n",
         1},
        // Only a file that does not exist is passed over.
        {{"--ignore-missing"},
         ok + line("x", "folder"),
         "abc: OK\nfolder: FAILED open or read\n",
         "quelmor-digest: WARNING: 1 listed file could not be read\n",
         1},
        {{"--strict", "-w"}, ok, "abc: OK\n", "", 0},
        {{"--warn", "--strict"},
         ok + "malformed\n",
         "abc: OK\n",
         "quelmor-digest: list.md5: line 2: improperly formatted: not of the form 'DIGEST  NAME'\n"
         "quelmor-digest: WARNING: 1 line is improperly formatted\n",
         1},
    };
    for (const auto& c : cases) {
        dir.write("list.md5", c.list);
        std::vector<std::string> arguments = {"-c"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("list.md5");

        const auto result = run(arguments);

        const auto context = testing::PrintToString(c.options) + " " + c.list;
        EXPECT_EQ(result.out, c.out) << context;
        EXPECT_TRUE(result.err.ends_with(c.err)) << context << "\n" << result.err;
        EXPECT_EQ(result.err.find("missing"), std::string::npos) << context << "\n" << result.err;
        EXPECT_EQ(result.exitCode, c.exitCode) << context;
    }
}

// As md5sum, an option that means nothing in the mode asked for is an error,
// not silently dropped.
TEST_F(DigestToolTest, OptionsOutsideTheirModeAreCommandLineErrors)
{
    dir.write("abc", "abc");
    dir.write("list.md5", line("abc", "abc"));
    const struct
    {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"--ignore-missing", "abc"}, "--ignore-missing"},
        {{"--strict", "abc"}, "--strict"},
        {{"-w", "abc"}, "--warn"},
        {{"--warn", "-b", "abc"}, "--warn"},
        {{"-c", "-b", "list.md5"}, "--binary"},
        {{"-c", "--text", "list.md5"}, "--text"},
        {{"--zero", "-c", "list.md5"}, "--zero"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.out, "") << testing::PrintToString(c.arguments);
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
        EXPECT_EQ(result.exitCode, 2);
    }
}
