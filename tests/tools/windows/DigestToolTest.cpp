// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-digest.exe run as a publisher runs it on Windows: the Linux tool's
// cases where Windows' names allow them, with the same expected output, and
// what only Windows has: UTF-16 names and its folder separator.
#include "digest/Md5.h"
#include "support/TempDir.h"
#include "tools/windows/ProgramRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

// Joins a digest and a name with the two spaces that mark text mode, and writes the name as it is.
// A name the tool escapes, such as one with a backslash, needs its expected line built by hand.
std::string line(const std::string& bytes, const std::string& name)
{
    return digestTextOf(bytes) + "  " + name + "\n";
}

// Only a to f change; the digits of a digest have no case.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Several read pieces long and of no period, so a lost, repeated or reordered
// piece changes the digest.
std::string largeContents()
{
    // The fixed seed gives the same bytes at each call and in each run, so a failure can be
    // repeated.
    std::mt19937 random(20240601);
    // The length is 1048589 bytes, an odd number, so for any even piece size the last read is a
    // short one.
    std::string bytes(1024 * 1024 + 13, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

std::filesystem::path fsPath(const std::string& utf8)
{
    // A path built from char8_t is read as UTF-8. Built from a plain std::string it would be read
    // in the code page on Windows, and names beyond it would be lost.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Serves the tests that pin only a part of a message, where the whole text would tie them to its
// wording.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One run of the tool with what it must give. The members are filled by position, so their order
// is that of the case lists below.
struct Case
{
    std::vector<std::string> arguments;
    std::string input; // standard input
    std::string out;
    std::string err; // what standard error holds, or ends with
    unsigned long exitCode;
};

class DigestToolTest : public ::testing::Test
{
protected:
    // The tool runs inside the temporary folder, so the relative names in the arguments are the
    // files written with dir.write.
    ProgramResult run(const std::vector<std::string>& arguments, const std::string& input = {})
    {
        return runProgram(QUELMOR_DIGEST_TOOL, arguments, dir.path(), input);
    }

    // The cases of one call share the folder and its files. A failed expectation does not stop the
    // loop, so each case is run and reported with its own arguments.
    void runCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            const auto result = run(c.arguments, c.input);
            const auto context = testing::PrintToString(c.arguments);
            EXPECT_EQ(result.out, c.out) << context;
            // Standard error is compared by its end only: a case may leave out the messages that
            // come before, and an empty text holds for whatever was written. Tests that need the
            // whole text compare it themselves.
            EXPECT_TRUE(result.err.ends_with(c.err)) << context << "\n" << result.err;
            EXPECT_EQ(result.exitCode, c.exitCode) << context << "\n" << result.err;
        }
    }

    // GoogleTest makes a new fixture for each test, so the files of one test are never seen by
    // another.
    TempDir dir;
    // CR LF and NUL among them: standard input and output must carry bytes
    // as they are, never the C runtime's text mode.
    const std::string binary{"a\0b\r\nc", 6};
};

} // namespace

TEST_F(DigestToolTest, PrintsDigestLinesAsOnLinux)
{
    const std::string large = largeContents();
    dir.write("abc", "abc");
    dir.write("empty", "");
    dir.write("two words.bin", binary);
    dir.write("large", large);
    // A name that looks like an option: it can be given only after "--", which ends the options.
    dir.write("-x", "dash");
    const std::string abc = digestTextOf("abc");
    // Without a name, and for "-", the tool reads standard input and prints "-" as the name. The
    // last of -b and -t decides the mark before the name, " *" or two spaces. With -z a NUL ends
    // each line instead of a newline; it is added as a char because a literal would end at it.
    runCases({
        {{"abc", "empty", "two words.bin", "large", "--", "-x"},
         {},
         "2c62c36f7343aff5f57725a3f786e222  abc\n" + line("", "empty") +
             line(binary, "two words.bin") + line(large, "large") + line("dash", "-x"),
         "",
         0},
        {{}, binary, line(binary, "-"), "", 0},
        {{"-"}, binary, line(binary, "-"), "", 0},
        {{"abc", "-"}, binary, line("abc", "abc") + line(binary, "-"), "", 0},
        {{"-b", "abc"}, {}, abc + " *abc\n", "", 0},
        {{"-b", "-t", "abc"}, {}, abc + "  abc\n", "", 0},
        {{"--text", "abc"}, {}, abc + "  abc\n", "", 0},
        {{"-z", "abc", "-"},
         binary,
         abc + "  abc" + '\0' + digestTextOf(binary) + "  -" + '\0',
         "",
         0},
    });
}

// The absolute path Windows gives a file holds backslashes, which a digest
// line escapes as md5sum does; a check reads the line back to the same file.
TEST_F(DigestToolTest, BackslashedPathsAreEscapedAndReadBack)
{
    std::filesystem::create_directory(fsPath(dir.path("sub")));
    dir.write("sub/d", "cd");
    dir.write("abc", "abc");
    // make_preferred turns each slash into a backslash, and u8string keeps the result in UTF-8,
    // the encoding the tool prints.
    const std::u8string preferred = fsPath(dir.path("abc")).make_preferred().u8string();
    const std::string absolute(preferred.begin(), preferred.end());
    std::string escaped;
    // Each backslash becomes two, so a\b is expected as a\\b.
    for (const char c : absolute)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);

    // The same file is named with either separator, and the tool keeps the spelling it was given
    // rather than making both alike.
    const auto printed = run({"sub\\d", "sub/d", absolute});

    // A backslash at the start of a line tells that its name is escaped. The line for sub/d holds
    // nothing to escape and has none.
    EXPECT_EQ(printed.out, "\\" + digestTextOf("cd") + "  sub\\\\d\n" + line("cd", "sub/d") + "\\" +
                               digestTextOf("abc") + "  " + escaped + "\n");
    EXPECT_EQ(printed.exitCode, 0u) << printed.err;

    // The output goes back in unchanged as a list, so each name must be unescaped to open its
    // file. The verdicts then show the names escaped as the digest lines do.
    dir.write("list.md5", printed.out);
    const auto checked = run({"-c", "list.md5"});
    EXPECT_EQ(checked.out, "\\sub\\\\d: OK\nsub/d: OK\n\\" + escaped + ": OK\n");
    EXPECT_EQ(checked.exitCode, 0u) << checked.err;
}

// Names beyond any code page reach the file system whole, as UTF-16, and are
// printed and read back in UTF-8.
TEST_F(DigestToolTest, NamesOutsideTheCodePageArePrintedAndCheckedInUtf8)
{
    // The last name ends in a character of four UTF-8 bytes, which UTF-16 holds as a surrogate
    // pair; the others need one unit for each character.
    const std::string names[] = {"Hélio Café.jpg", "日本語.txt", "emoji \xf0\x9f\x93\xbb"};
    std::string expected;
    for (const auto& name : names) {
        // The contents differ from file to file, so a digest printed beside the wrong name would
        // show.
        dir.write(name, "bytes of " + name);
        expected += line("bytes of " + name, name);
    }

    const auto printed = run({names[0], names[1], names[2]});
    EXPECT_EQ(printed.out, expected);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.exitCode, 0u);

    // The fourth line lists the second file again with a digest that does not match: one file
    // passes and fails in the same check, as each line is judged by itself.
    dir.write("list.md5", expected + line("other", names[1]));
    const auto checked = run({"-c", "list.md5"});
    EXPECT_EQ(checked.out, names[0] + ": OK\n" + names[1] + ": OK\n" + names[2] + ": OK\n" +
                               names[1] + ": FAILED\n");
    EXPECT_EQ(checked.err, "quelmor-digest: WARNING: 1 computed digest did NOT match\n");
    EXPECT_EQ(checked.exitCode, 1u);
}

// The readable files stand between the unreadable ones, so the run must go on after each failure,
// and still end with 1.
TEST_F(DigestToolTest, ReportsFilesThatCannotBeReadAndDoesTheOthers)
{
    dir.write("abc", "abc");
    dir.write("b", "b");
    std::filesystem::create_directory(fsPath(dir.path("folder")));

    const auto result = run({"missing", "abc", "folder", "b", "nowhere/x"});

    EXPECT_EQ(result.out, line("abc", "abc") + line("b", "b"));
    // The messages are worded as on Linux. A missing file and a missing parent folder give the
    // same text, though Windows has separate error codes for them.
    EXPECT_EQ(result.err, "quelmor-digest: missing: No such file or directory\n"
                          "quelmor-digest: folder: Is a directory\n"
                          "quelmor-digest: nowhere/x: No such file or directory\n");
    EXPECT_EQ(result.exitCode, 1u);
}

TEST_F(DigestToolTest, CheckGivesAVerdictForEveryListedFile)
{
    const std::string large = largeContents();
    dir.write("abc", "abc");
    dir.write("with space", binary);
    dir.write("large", large);
    // The six lines give five verdicts, since a malformed line has none. The counts of the closing
    // warnings follow: one malformed, one unreadable and two mismatched, the second of these only
    // for its capital letters.
    const std::string list = line("abc", "abc") +                         // OK
                             digestTextOf("other") + "  with space\r\n" + // FAILED, CR LF
                             upper(digestTextOf("abc")) + "  abc\n" +     // FAILED: case counts
                             line("", "missing") +                        // FAILED open or read
                             "not a digest line\n" +                      // line 5: malformed
                             digestTextOf(large) + " *large\r\n";         // OK, binary mark
    dir.write("list.md5", list);
    // The list mixes CR LF and LF endings. Were the CR kept as part of the name, abc would not be
    // found.
    const std::string good = digestTextOf("abc") + "  abc\r\n" + line(binary, "with space");
    dir.write("good.md5", good);
    dir.write("empty.md5", "");

    // A list can come from a file, from "-" or, with no name after -c, from standard input, with
    // the same result. A list without any digest line is an error, not a check that passed.
    runCases({
        {{"-c", "list.md5"},
         {},
         "abc: OK\nwith space: FAILED\nabc: FAILED\nmissing: FAILED open or read\nlarge: OK\n",
         "quelmor-digest: missing: No such file or directory\n"
         "quelmor-digest: list.md5: line 5: improperly formatted: not of the form 'DIGEST  NAME'\n"
         "quelmor-digest: WARNING: 1 line is improperly formatted\n"
         "quelmor-digest: WARNING: 1 listed file could not be read\n"
         "quelmor-digest: WARNING: 2 computed digests did NOT match\n",
         1},
        {{"--check", "good.md5"}, {}, "abc: OK\nwith space: OK\n", "", 0},
        {{"-c", "-"}, good, "abc: OK\nwith space: OK\n", "", 0},
        {{"-c"}, good, "abc: OK\nwith space: OK\n", "", 0},
        {{"-c", "nolist.md5"},
         {},
         "",
         "quelmor-digest: nolist.md5: No such file or directory\n",
         1},
        {{"-c", "empty.md5"}, {}, "", "quelmor-digest: empty.md5: no digest lines\n", 1},
    });
}

// md5sum's options of a check, and the closing warnings, as on Linux.
TEST_F(DigestToolTest, CheckOptionsOfMd5sum)
{
    dir.write("abc", "abc");
    dir.write("b", "b");
    std::filesystem::create_directory(fsPath(dir.path("folder")));
    const std::string ok = line("abc", "abc");
    const std::string missing = line("x", "missing");
    const std::string mismatched = line("other", "b");
    // Five lines: a match, a mismatch, a missing file, a match and a malformed line. With --quiet
    // the two OK verdicts go and the rest stays.
    dir.write("mixed.md5", ok + mismatched + missing + line("b", "b") + "malformed\n");
    // The missing file is listed twice around a good one. With --ignore-missing the check passes
    // on abc alone; without it, both lines are counted.
    dir.write("missing.md5", missing + ok + missing);
    // With --ignore-missing nothing is left to verify here, and that counts as a failure.
    dir.write("allmissing.md5", missing + missing);
    dir.write("folder.md5", ok + line("x", "folder"));
    const std::string warnings = "quelmor-digest: WARNING: 1 line is improperly formatted\n"
                                 "quelmor-digest: WARNING: 1 listed file could not be read\n"
                                 "quelmor-digest: WARNING: 1 computed digest did NOT match\n";
    runCases({
        {{"-c", "--quiet", "mixed.md5"},
         {},
         "b: FAILED\nmissing: FAILED open or read\n",
         warnings,
         1},
        {{"--status", "-c", "mixed.md5"},
         {},
         "",
         "quelmor-digest: mixed.md5: line 5: improperly formatted: not of the form 'DIGEST  "
         "NAME'\n",
         1},
        {{"-c", "--ignore-missing", "missing.md5"}, {}, "abc: OK\n", "", 0},
        {{"-c", "--ignore-missing", "allmissing.md5"},
         {},
         "",
         "quelmor-digest: allmissing.md5: no file was verified\n",
         1},
        // Only a file that is not there is passed over; a folder fails.
        {{"-c", "--ignore-missing", "folder.md5"},
         {},
         "abc: OK\nfolder: FAILED open or read\n",
         "quelmor-digest: WARNING: 1 listed file could not be read\n",
         1},
        {{"-c", "--strict", "-w", "missing.md5"},
         {},
         "missing: FAILED open or read\nabc: OK\nmissing: FAILED open or read\n",
         "quelmor-digest: WARNING: 2 listed files could not be read\n",
         1},
    });
}

TEST_F(DigestToolTest, OverlongAndMalformedLinesAreReportedByNumber)
{
    dir.write("abc", "abc");
    const std::string digest = digestTextOf("abc");
    // The first four lines are wrong in turn by a single space, a digest one digit short, an empty
    // name, and a length of 32 + 2 + 20000 = 20034 bytes. The good fifth line shows that reading
    // picks up again after the overlong one.
    dir.write("list.md5", digest + " abc\n" + digest.substr(1) + "  abc\n" + digest + "  \n" +
                              digest + "  " + std::string(20000, 'x') + "\n" + line("abc", "abc"));

    const auto result = run({"-c", "list.md5"});

    EXPECT_EQ(result.out, "abc: OK\n");
    for (const char* number : {"1", "2", "3"})
        EXPECT_TRUE(contains(result.err, std::string("list.md5: line ") + number +
                                             ": improperly formatted: not of the form"))
            << result.err;
    EXPECT_TRUE(
        contains(result.err, "list.md5: line 4: improperly formatted: longer than 16384 bytes"))
        << result.err;
    EXPECT_TRUE(result.err.ends_with("WARNING: 4 lines are improperly formatted\n"));
    // The only listed file is OK, so the malformed lines alone make the exit code 1, without
    // --strict.
    EXPECT_EQ(result.exitCode, 1u);
}

// A name from a list reaches the console with its control characters escaped.
TEST_F(DigestToolTest, ControlCharactersInListedNamesAreEscaped)
{
    // The name holds ESC and BEL around a text, a sequence by which terminals set their window
    // title. Windows allows no such characters in a file name, so the file cannot be opened.
    dir.write("list.md5", line("gone", "gone\x1b]0;owned\x07"));
    const auto checked = run({"-c", "list.md5"});
    // The backslash in front marks the name as escaped, as in a digest line.
    EXPECT_EQ(checked.out, "\\gone\\x1b]0;owned\\x07: FAILED open or read\n");
    EXPECT_FALSE(contains(checked.err, "\x1b")) << checked.err;
    EXPECT_EQ(checked.exitCode, 1u);
}

// A command line that is refused ends with 2, which tells it from the 1 of a file that failed.
TEST_F(DigestToolTest, CommandLineErrorsAndHelpAsOnLinux)
{
    const auto help = run({"--help"});
    for (const char* option : {"-c, --check", "-b, --binary", "-z, --zero", "--ignore-missing"})
        EXPECT_TRUE(contains(help.out, option)) << option;
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_TRUE(run({"--version"}).out.starts_with("quelmor-digest "));

    const std::string tryHelp = "Try 'quelmor-digest --help' for more information.\n";
    // None of the named files is written: the options must be refused first. Short options are not
    // joined, so -cx is unknown as a whole, and -w is reported by its long name.
    runCases({
        {{"--bogus", "file"}, {}, "", "unknown option '--bogus'\n" + tryHelp, 2},
        {{"-cx", "file"}, {}, "", "unknown option '-cx'\n" + tryHelp, 2},
        {{"--quiet", "abc"},
         {},
         "",
         "--quiet is meaningful only when checking (-c)\n" + tryHelp,
         2},
        {{"-w", "abc"}, {}, "", "--warn is meaningful only when checking (-c)\n" + tryHelp, 2},
        {{"-c", "-b", "list.md5"},
         {},
         "",
         "the --binary and --text options are meaningless when checking (-c)\n" + tryHelp,
         2},
        {{"--zero", "-c", "list.md5"},
         {},
         "",
         "--zero is not supported when checking (-c)\n" + tryHelp,
         2},
    });
}
