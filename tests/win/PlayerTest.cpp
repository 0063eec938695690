// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellRequestPrinting.h"
#include "platform/windows/WideText.h"
#include "support/TempDir.h"
#include "win/PlayerRequest.h"
#include "win/StationPlayer.h"

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>
#include <vector>

using namespace quelmor::win;

namespace {

// The words a program's C runtime makes of its command line.
std::vector<std::wstring> argumentsOf(const std::wstring& parameters)
{
    int count = 0;
    // Windows reads the first word by simpler rules, as the program's name, so one is put in front
    // and the loop starts at 1. With an empty command line the call would return the path of the
    // running program instead.
    wchar_t** words = CommandLineToArgvW((L"player.exe " + parameters).c_str(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(words[i]);
    // The array and its words are one block, so a single call frees them, after they have been
    // copied.
    LocalFree(words);
    return arguments;
}

} // namespace

TEST(CommandLineArgument, AnyAddressReachesThePlayerAsOneWholeArgument)
{
    // Windows takes backslashes literally unless a quote follows them. Before a quote, two make
    // one backslash, and an odd one left over makes the quote literal. An address ending in one
    // backslash therefore needs two before the closing quote, or that quote would become part of
    // the argument.
    const std::wstring_view hostile[] = {
        L"http://radio.example.org/live.mp3",
        L"http://radio.example.org/a b c.mp3",
        L"http://x/\"quoted\" /autoplay",
        L"http://x/a\\\"b",
        L"http://x/ends\\",
        L"http://x/ends\\\\",
        L"http://x/\\\\\"",
        L"http://x/\" \"-option",
        L"http://x/%TEMP%&calc.exe|more",
        L"http://x/\tt\u00e9\u4e2d",
        L"",
    };
    for (const std::wstring_view view : hostile) {
        const std::wstring address(view);
        const std::wstring argument = commandLineArgument(address);
        // Reading the argument back checks what the player receives, whatever way of quoting was
        // chosen.
        EXPECT_EQ(argumentsOf(argument), std::vector<std::wstring>{address})
            << quelmor::windows::utf8Text(argument);
        // Whatever follows stays a word of its own.
        EXPECT_EQ(argumentsOf(argument + L" next"), (std::vector<std::wstring>{address, L"next"}));
    }
}

TEST(ShellRequest, TheMediaPlayerGetsTheAddressAsItsParameters)
{
    EXPECT_EQ(mediaPlayerRequest(L"http://x/a b"),
              (ShellRequest{L"wmplayer.exe", L"\"http://x/a b\""}));
}

// What the player gets of a line: its program, and the words its C runtime
// makes of the parameters.
TEST(ShellRequest, AConfiguredLineNamesTheProgramAndWhereTheAddressGoes)
{
    // A space, quotes, a backslash before a quote and one at the end: put in place of %u, this
    // address tests the quoting in each case as well.
    const std::wstring address = L"http://x/a \"b\" \\\"-c\\";
    // %u, %U, %f and %F stand for the address, %% for one percent sign, and another pair such as
    // %x stays as it is. A line without a place for the address gets it as the last argument.
    const struct
    {
        const wchar_t* line;
        // Expected without its quotes. An unquoted path may hold spaces and runs to an ".exe" that
        // ends a word, in capitals or not: "C:\a.exes\b.exe --x" names b.exe, because the first
        // ".exe" is followed by an "s".
        const wchar_t* program;
        // Within quotes a doubled quote is one quote, so the words of "say ""hi""" are a single
        // argument. An empty pair of quotes is an empty argument and is kept.
        std::vector<std::wstring> arguments;
    } cases[] = {
        {L"vlc.exe %u", L"vlc.exe", {address}},
        {L"  vlc.exe --one %U --two ", L"vlc.exe", {L"--one", address, L"--two"}},
        {L"\"C:\\Program Files\\VLC\\vlc.exe\" --x",
         L"C:\\Program Files\\VLC\\vlc.exe",
         {L"--x", address}},
        {L"\"C:\\Program Files\\VLC\\vlc.exe\"", L"C:\\Program Files\\VLC\\vlc.exe", {address}},
        {L"C:\\Program Files\\VLC\\vlc.exe %u", L"C:\\Program Files\\VLC\\vlc.exe", {address}},
        {L"C:\\My Players\\Player.EXE", L"C:\\My Players\\Player.EXE", {address}},
        {L"C:\\a.exes\\b.exe --x", L"C:\\a.exes\\b.exe", {L"--x", address}},
        {L"\\\\server\\players\\p.exe %u", L"\\\\server\\players\\p.exe", {address}},
        // %u is one argument however it is written, quoted or within a word.
        {L"player --url=%f", L"player", {L"--url=" + address}},
        {L"player \"%u\"", L"player", {address}},
        {L"player \"--url=%u\" x", L"player", {L"--url=" + address, L"x"}},
        {L"player \"%u\"\"\" %u", L"player", {address + L"\"", address}},
        {L"player --title=\"my radio.exe\" %u", L"player", {L"--title=my radio.exe", address}},
        // Backslashes are never escapes, also before a quote.
        {L"player \"C:\\my dir\\\" %u", L"player", {L"C:\\my dir\\", address}},
        {L"player C:\\dir\\ \\\\", L"player", {L"C:\\dir\\", L"\\\\", address}},
        {L"player \"say \"\"hi\"\"\" \"\" %u", L"player", {L"say \"hi\"", std::wstring(), address}},
        {L"player 100%% %F %x", L"player", {L"100%", address, L"%x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(quelmor::windows::utf8Text(c.line));
        std::string why;
        const auto request = configuredPlayerRequest(c.line, address, why);
        ASSERT_TRUE(request.has_value()) << why;
        EXPECT_EQ(request->file, c.program);
        // Compares the words the player would receive and not the text of the parameters, which
        // leaves the way of quoting open.
        EXPECT_EQ(argumentsOf(request->parameters), c.arguments)
            << quelmor::windows::utf8Text(request->parameters);
    }
}

TEST(ShellRequest, AConfiguredLineThatIsNoCommandLineIsRefused)
{
    // An open quote refuses the whole line, wherever it begins. An empty pair of quotes in the
    // program's place counts as no program, although it is a fine argument further on.
    const struct
    {
        const wchar_t* line;
        const char* why;
    } cases[] = {
        {L"", "it names no program"},
        {L"   ", "it names no program"},
        {L"\"\" %u", "it names no program"},
        {L"\"C:\\Program Files\\VLC\\vlc.exe %u", "a quote is left open"},
        {L"vlc.exe \"--title=a b %u", "a quote is left open"},
    };
    for (const auto& c : cases) {
        // A fresh text for each case, so a reason left from the case before cannot pass for this
        // one.
        std::string why;
        EXPECT_EQ(configuredPlayerRequest(c.line, L"http://x/", why), std::nullopt)
            << quelmor::windows::utf8Text(c.line);
        EXPECT_EQ(why, c.why) << quelmor::windows::utf8Text(c.line);
    }
}

namespace {

// The player's surroundings in a test: a player settings file and a
// playlist folder of the test's own, and a shell that records its requests.
class StationPlayerTest : public ::testing::Test
{
protected:
    StationPlayer::Surroundings surroundings()
    {
        StationPlayer::Surroundings s;
        s.playerConfigFile = dir.path("quelmor.conf");
        s.playlistFolder = dir.path("playlists");
        // Reads the member when it is called, so a test can change what is installed after the
        // player has been made. The same holds for `refusal` below.
        s.mediaPlayer = [this] { return mediaPlayer; };
        s.open = [this](const ShellRequest& request) -> std::optional<std::string> {
            // Recorded before the answer is given, so a request the shell refuses is counted too.
            requests.push_back(request);
            return refusal;
        };
        return s;
    }

    TempDir dir;
    // No value stands for a machine without a media player.
    std::optional<std::wstring> mediaPlayer = std::wstring(kMediaPlayer);
    // What the shell answers: no value when it opened the request, otherwise the reason it did
    // not.
    std::optional<std::string> refusal;
    std::vector<ShellRequest> requests;
};

} // namespace

TEST_F(StationPlayerTest, OnlyNetworkAddressesArePlayed)
{
    StationPlayer player(surroundings());
    // The opening quotation mark has a literal of its own because a hex escape takes in the hex
    // digits after it, and the "A" of "Aurora" is one.
    const struct
    {
        std::string url;
        // What the user is told; no value means that the station was played.
        std::optional<std::string> told;
    } cases[] = {
        {"http://radio/a.mp3", std::nullopt},
        {"MMSH://radio/a", std::nullopt},
        {"", "\xE2\x80\x9C"
             "Aurora\xE2\x80\x9D could not be played: it has no stream address."},
        {"file:///C:/Windows/win.ini", "\xE2\x80\x9C"
                                       "Aurora\xE2\x80\x9D could not be played: its "
                                       "stream address is not a network address."},
        {"C:\\Windows\\System32\\calc.exe", "\xE2\x80\x9C"
                                            "Aurora\xE2\x80\x9D could not be "
                                            "played: its stream address is not a network address."},
        {"-option", "\xE2\x80\x9C"
                    "Aurora\xE2\x80\x9D could not be played: its stream address "
                    "is not a network address."},
        {"http://radio/\xFF", "\xE2\x80\x9C"
                              "Aurora\xE2\x80\x9D could not be played: its stream "
                              "address is not a network address."},
    };
    for (const auto& c : cases) {
        // Cleared so that the count below belongs to this address alone.
        requests.clear();
        EXPECT_EQ(player.play("Aurora", c.url), c.told) << c.url;
        // An address that is refused must not get as far as the shell: no request at all, against
        // exactly one for an address that is played.
        EXPECT_EQ(requests.size(), c.told ? 0u : 1u) << c.url;
    }
}

TEST_F(StationPlayerTest, TheConfiguredPlayerComesFirstThenTheMediaPlayerThenAPlaylist)
{
    const std::wstring address = L"http://radio/a b.mp3";
    {
        // There is no player settings file yet, so the choice falls to the media player.
        StationPlayer player(surroundings());
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.back(), mediaPlayerRequest(address));
        // Installed where only its path finds it.
        mediaPlayer = L"C:\\Program Files\\Windows Media Player\\wmplayer.exe";
        // The same player object finds the new path, so the media player is looked up again for
        // this play.
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        EXPECT_EQ(requests.back(), (ShellRequest{*mediaPlayer, commandLineArgument(address)}));
        mediaPlayer = std::wstring(kMediaPlayer);
    }
    // Written as a Windows user writes a path, backslashes and all.
    dir.write("quelmor.conf", "[General]\r\nplayer=\"C:\\Players\\my player.exe\" --x %u\r\n");
    {
        StationPlayer player(surroundings());
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        // The media player is still there, so this shows that the configured line goes before it.
        EXPECT_EQ(requests.back(), (ShellRequest{L"C:\\Players\\my player.exe",
                                                 L"--x " + commandLineArgument(address)}));
        // A player the shell does not find is named in what the user is told.
        refusal = "the program was not found";
        const auto told = player.play("A", "http://radio/a b.mp3");
        ASSERT_TRUE(told.has_value());
        EXPECT_NE(told->find("with the player set in " + dir.path("quelmor.conf") +
                             ": the program was not found."),
                  std::string::npos)
            << *told;
        refusal.reset();
    }
    // With no player line in the settings and no media player, only the playlist is left.
    dir.write("quelmor.conf", "[General]\r\n");
    mediaPlayer.reset();
    {
        StationPlayer player(surroundings());
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        const ShellRequest& opened = requests.back();
        // The playlist itself is what the shell opens, so there are no parameters; the address
        // stands in the file.
        EXPECT_TRUE(opened.parameters.empty());
        EXPECT_EQ(fileContents(quelmor::windows::utf8Text(opened.file)),
                  "http://radio/a b.mp3\r\n");
        // rfind with position 0 tries only the start of the path, so this checks that the playlist
        // lies in the test's own folder.
        EXPECT_EQ(quelmor::windows::utf8Text(opened.file).rfind(dir.path("playlists"), 0), 0u);
    }
}
