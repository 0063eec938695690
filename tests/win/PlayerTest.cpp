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
    wchar_t** words = CommandLineToArgvW((L"player.exe " + parameters).c_str(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(words[i]);
    LocalFree(words);
    return arguments;
}

} // namespace

TEST(CommandLineArgument, AnyAddressReachesThePlayerAsOneWholeArgument)
{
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

TEST(ShellRequest, AConfiguredLineNamesTheProgramAndWhereTheAddressGoes)
{
    const std::wstring address = L"http://x/a \"b\"";
    const std::wstring quoted = commandLineArgument(address);
    const struct
    {
        const wchar_t* line;
        std::optional<ShellRequest> request;
    } cases[] = {
        {L"vlc.exe %u", ShellRequest{L"vlc.exe", quoted}},
        {L"  vlc.exe --one %U --two ", ShellRequest{L"vlc.exe", L"--one " + quoted + L" --two"}},
        {L"\"C:\\Program Files\\VLC\\vlc.exe\" --x",
         ShellRequest{L"C:\\Program Files\\VLC\\vlc.exe", L"--x " + quoted}},
        {L"\"C:\\Program Files\\VLC\\vlc.exe\"",
         ShellRequest{L"C:\\Program Files\\VLC\\vlc.exe", quoted}},
        {L"player --url=%f", ShellRequest{L"player", L"--url=" + quoted}},
        {L"player 100%% %F", ShellRequest{L"player", L"100% " + quoted}},
        {L"player %x", ShellRequest{L"player", L"%x " + quoted}},
        {L"C:\\Program Files\\VLC\\vlc.exe %u",
         ShellRequest{L"C:\\Program Files\\VLC\\vlc.exe", quoted}},
        {L"C:\\My Players\\Player.EXE", ShellRequest{L"C:\\My Players\\Player.EXE", quoted}},
        {L"C:\\a.exes\\b.exe --x", ShellRequest{L"C:\\a.exes\\b.exe", L"--x " + quoted}},
        {L"", std::nullopt},
        {L"   ", std::nullopt},
        {L"\"\" %u", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(configuredPlayerRequest(c.line, address), c.request)
            << quelmor::windows::utf8Text(c.line);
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
        s.mediaPlayer = [this] { return mediaPlayer; };
        s.open = [this](const ShellRequest& request) -> std::optional<std::string> {
            requests.push_back(request);
            return refusal;
        };
        return s;
    }

    TempDir dir;
    std::optional<std::wstring> mediaPlayer = std::wstring(kMediaPlayer);
    std::optional<std::string> refusal;
    std::vector<ShellRequest> requests;
};

} // namespace

TEST_F(StationPlayerTest, OnlyNetworkAddressesArePlayed)
{
    StationPlayer player(surroundings());
    const struct
    {
        std::string url;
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
        requests.clear();
        EXPECT_EQ(player.play("Aurora", c.url), c.told) << c.url;
        EXPECT_EQ(requests.size(), c.told ? 0u : 1u) << c.url;
    }
}

TEST_F(StationPlayerTest, TheConfiguredPlayerComesFirstThenTheMediaPlayerThenAPlaylist)
{
    const std::wstring address = L"http://radio/a b.mp3";
    {
        StationPlayer player(surroundings());
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.back(), mediaPlayerRequest(address));
        // Installed where only its path finds it.
        mediaPlayer = L"C:\\Program Files\\Windows Media Player\\wmplayer.exe";
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        EXPECT_EQ(requests.back(), (ShellRequest{*mediaPlayer, commandLineArgument(address)}));
        mediaPlayer = std::wstring(kMediaPlayer);
    }
    dir.write("quelmor.conf", "[General]\r\nplayer=\"C:\\\\Players\\\\my player.exe\" --x %u\r\n");
    {
        StationPlayer player(surroundings());
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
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
    dir.write("quelmor.conf", "[General]\r\n");
    mediaPlayer.reset();
    {
        StationPlayer player(surroundings());
        EXPECT_EQ(player.play("A", "http://radio/a b.mp3"), std::nullopt);
        const ShellRequest& opened = requests.back();
        EXPECT_TRUE(opened.parameters.empty());
        EXPECT_EQ(fileContents(quelmor::windows::utf8Text(opened.file)),
                  "http://radio/a b.mp3\r\n");
        EXPECT_EQ(quelmor::windows::utf8Text(opened.file).rfind(dir.path("playlists"), 0), 0u);
    }
}
