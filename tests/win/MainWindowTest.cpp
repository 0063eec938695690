// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/MainWindow.h"

#include "PictureFiles.h"
#include "ShellRequestPrinting.h"
#include "core/LauncherTexts.h"
#include "core/ShownText.h"
#include "digest/Md5.h"
#include "http/HttpRequest.h"
#include "http/UrlParts.h"
#include "launcher/GridMoveCases.h"
#include "platform/Files.h"
#include "platform/windows/WideText.h"
#include "support/CatalogueFixture.h"
#include "support/EventLoop.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

using namespace quelmor;
using namespace quelmor::win;

namespace {

using namespace std::chrono_literals;

// What a box would have shown.
struct Box
{
    std::string text;
    std::string details;
};

// The tooltip control a window owns.
struct TooltipSearch
{
    // Set by the caller before the search. The tooltip stays null when nothing matches, so callers
    // assert on it before sending it messages.
    HWND owner;
    HWND tooltip = nullptr;
};

BOOL CALLBACK findTooltip(HWND found, LPARAM data)
{
    // The LPARAM carries the caller's local search. That works because EnumThreadWindows returns
    // only after its last callback.
    auto* search = reinterpret_cast<TooltipSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(found, name, 64);
    // Both the owner and the class have to match, since the thread may have other windows, and
    // other tooltips, of its own.
    if (GetWindow(found, GW_OWNER) == search->owner && std::wstring_view(name) == TOOLTIPS_CLASSW)
        search->tooltip = found;
    // TRUE keeps the enumeration going after a match too, so of several matches the last one
    // stays.
    return TRUE;
}

std::string textOf(HWND window)
{
    // The length Windows reports leaves out the terminating null, so one more character is
    // reserved for it. The resize below then cuts the text to what was really copied, which can be
    // shorter than the reported length.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), int(text.size()))));
    return windows::utf8Text(text);
}

// The launcher's window over a test's own server, with the boxes it would
// show and the shell's requests kept for the test, and the status texts it
// showed, as the label had them when it painted.
class WindowTest : public CatalogueFixture
{
protected:
    std::unique_ptr<MainWindow> makeWindow()
    {
        // The callbacks set here hold `this`, so a window must not outlive its fixture. The tests
        // keep it in a local of the test body, which is gone before the fixture is.
        MainWindow::Options options;
        options.player.playerConfigFile = work.path("quelmor.conf");
        options.player.playlistFolder = work.path("playlists");
        // A fixed answer, so the requests the tests expect do not depend on what is installed on
        // the machine.
        options.player.mediaPlayer = [] { return std::optional<std::wstring>(kMediaPlayer); };
        // Returning no text tells the player that the shell took the request; a text would be the
        // reason it did not.
        options.player.open = [this](const ShellRequest& request) -> std::optional<std::string> {
            opened.push_back(request);
            return std::nullopt;
        };
        options.phaseChanged = [this](MainWindow::Phase phase) { phases.push_back(phase); };
        // The box is only recorded, so no test stands still until somebody closes one.
        options.boxShown = [this](const std::string& text, const std::string& details) {
            boxes.push_back({text, details});
        };
        return std::make_unique<MainWindow>(locations(), std::move(options));
    }

    bool reached(MainWindow::Phase phase) const
    {
        // Searches all phases so far and not just the last, so a phase that has already passed
        // counts too. A test that makes several windows has to clear `phases` in between.
        return std::find(phases.begin(), phases.end(), phase) != phases.end();
    }

    static std::string picture(std::uint32_t colour, int width = 192, int height = 64)
    {
        // Tests call this again with the same arguments to work out a logo's digest and path, so
        // equal arguments have to encode to equal bytes.
        return encodedPicture(PictureFormat::Jpeg, width, height,
                              [colour](int, int) { return colour; });
    }

    std::vector<MainWindow::Phase> phases;
    std::vector<Box> boxes;
    std::vector<ShellRequest> opened;
};

} // namespace

TEST_F(WindowTest, StartsOnceShownAndLaysOutTheGridOfTheCatalogue)
{
    // Begins with the two bytes that open a JPEG file, but no JPEG data follows. The file is
    // served under its right digest and fails only when it is decoded.
    const std::string notJpeg = "\xff\xd8 no picture at all";
    publish({{"Aurora", "http://radio/aurora.mp3", picture(0xFF2040C0)},
             {"Borealis", "http://radio/borealis.mp3", picture(0xFF20C040, 100, 40)},
             {"Missing", "http://radio/missing.mp3", picture(0xFFC04020)},
             {"Broken", "http://radio/broken.mp3", notJpeg}});
    // A logo is served under the digest of its bytes, so encoding the same picture again gives the
    // path to change. This comes after publish() so that the 404 takes the place of the logo.
    server.put("/logos/" + digestTextOf(picture(0xFFC04020)) + ".jpg",
               CatalogueServer::Response{404, "Not Found", "<html>gone</html>"});
    // Two columns, two rows and a title with non-ASCII letters in UTF-8. The title is compared
    // below as UTF-8 again, so it has to survive the way into the window's wide text and back.
    writeServerSettings(2, 2, "Radio \xC3\xA9t\xC3\xA9");

    const auto window = makeWindow();
    EXPECT_EQ(textOf(window->handle()), kDesignedCaption);
    EXPECT_EQ(textOf(window->statusLabel()), kInitialStatus);
    // Nothing starts before the window is shown.
    runEventsFor(50ms);
    EXPECT_TRUE(phases.empty());

    // Shows the window without activating it. The tests send their mouse and key messages straight
    // to the handle, so they do not need the desktop's focus.
    window->show(SW_SHOWNOACTIVATE);
    // The window works through the events of this thread, so the test has to run them while it
    // waits. The 20 seconds only bound a start that does not get ready.
    ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::Ready); }, 20s));
    EXPECT_EQ(phases.front(), MainWindow::Phase::Updating);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), MainWindow::Phase::Updating), 1);

    EXPECT_EQ(textOf(window->handle()), "Radio \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(textOf(window->statusLabel()), kUpdateCompleteStatus);
    RECT client{};
    GetClientRect(window->handle(), &client);
    // From cell to cell it is 195 by 67 pixels: a logo of 192 x 64 and a gap of 3. With 4 more in
    // each direction the 2 x 2 grid has a client area of 394 x 138.
    EXPECT_EQ(client.right, 2 * 195 + 4);
    EXPECT_EQ(client.bottom, 2 * 67 + 4);

    // Cells by the station's index, whatever shows in them.
    const RECT expected[] = {
        {2, 2, 194, 66}, {197, 2, 389, 66}, {2, 69, 194, 133}, {197, 69, 389, 133}};
    // The grid fills row by row: index 1 stands right of index 0, index 2 starts the second row.
    // Right and bottom lie just outside the cell, so 2 to 194 is 192 pixels wide.
    for (std::size_t i = 0; i < 4; ++i) {
        const RECT cell = window->cellRect(i);
        EXPECT_TRUE(EqualRect(&expected[i], &cell) != 0) << i;
    }
    EXPECT_TRUE(window->showsPicture(0));
    // This logo is only 100 x 40. It counts as a picture all the same, and its cell, checked
    // above, keeps the full size.
    EXPECT_TRUE(window->showsPicture(1));
    // A logo that is not found and one that cannot be decoded both leave a tile, but only the
    // second brings a box, hence the single box expected below.
    EXPECT_TRUE(window->showsTile(2));
    EXPECT_TRUE(window->showsTile(3));

    // The broken logo is told once, with WIC's reason.
    runEventsUntil([&] { return !boxes.empty(); }, 2s);
    // The box may come after Ready, so it is waited for first. The wait's own result is not looked
    // at: this assertion reports a missing box, and it keeps boxes[0] in range.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with("JPEG error 0x")) << boxes[0].text;
    // Reaching Ready does not make the status 0: the grid is up, and the broken logo still counts
    // as a failure.
    EXPECT_EQ(window->exitStatus(), 1);

    // The logo file of the shown station is in the cache; the failed one is not.
    EXPECT_TRUE(fileExists(logoPath(digestTextOf(picture(0xFF2040C0)))));
    EXPECT_FALSE(fileExists(logoPath(digestTextOf(picture(0xFFC04020)))));
}

TEST_F(WindowTest, AClickOnALogoPlaysItsStationOnce)
{
    // The quotes in the first address take the click through the quoting of the player's
    // parameters. The second address is one the player refuses, for the key presses at the end.
    publish({{"Aurora", "http://radio/a\"b\".mp3", picture(0xFF2040C0)},
             {"Local", "file:///C:/Windows/win.ini", picture(0xFF20C040)}});
    writeServerSettings(1, 2, "Radio");
    const auto window = makeWindow();
    window->show(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::Ready); }, 20s));

    // Coordinates travel in the LPARAM, x in the low word and y in the high one. The button flag
    // is set while the button is down and clear on its release, as Windows sends it. SendMessageW
    // returns after the window has handled the message, so results can be checked at once.
    const auto press = [&](UINT message, int x, int y) {
        SendMessageW(window->handle(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     MAKELPARAM(x, y));
    };
    // A click inside the logo; a press released outside it; a double-click.
    press(WM_LBUTTONDOWN, 100, 30);
    // Not the point of the press, but still inside the first cell, which spans (2, 2) to (194,
    // 66), so it is a click.
    press(WM_LBUTTONUP, 150, 60);
    press(WM_LBUTTONDOWN, 100, 30);
    // Row 67 lies in the gap between the first cell, which ends at 66, and the second, which
    // starts at 69. Letting go there plays nothing.
    press(WM_LBUTTONUP, 100, 67);
    press(WM_LBUTTONDOWN, 100, 30);
    press(WM_LBUTTONUP, 100, 30);
    // Windows sends a double-click as down, up, double-click, up. Only the first pair may play, so
    // the three gestures make two requests: one, none and one.
    press(WM_LBUTTONDBLCLK, 100, 30);
    press(WM_LBUTTONUP, 100, 30);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], mediaPlayerRequest(L"http://radio/a\"b\".mp3"));
    EXPECT_EQ(opened[1], opened[0]);

    // The pointer on a logo: the tooltip's tool is that logo, whose text
    // the window gives as the station's name.
    TooltipSearch search{window->handle()};
    // A tooltip is a top-level window with an owner and no child of it, so it is looked for among
    // the thread's windows.
    EnumThreadWindows(GetCurrentThreadId(), findTooltip, reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.tooltip, nullptr);
    // The control finds a tool by its window and id together, so both are filled in before asking,
    // and the id has to be the one the window registered its tool with. The size tells the control
    // which layout of the structure it gets.
    const auto toolRect = [&] {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window->handle();
        tool.uId = 1;
        SendMessageW(search.tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
        return tool.rect;
    };
    // (100, 100) lies in the second cell, which spans (2, 69) to (194, 133).
    SendMessageW(window->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    RECT tool = toolRect();
    const RECT second = window->cellRect(1);
    EXPECT_TRUE(EqualRect(&tool, &second));
    // The request for a text that the tooltip sends its owner before it shows, built by hand so
    // that the test need not hover and wait.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = search.tooltip;
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(window->handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::wstring_view(info.lpszText), L"Local");
    // Between logos there is no tool.
    SendMessageW(window->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 67));
    tool = toolRect();
    EXPECT_TRUE(IsRectEmpty(&tool));

    // Enter on the framed station: Tab frames the first, Down the second,
    // whose address is no network address.
    SendMessageW(window->handle(), WM_KEYDOWN, VK_TAB, 0);
    SendMessageW(window->handle(), WM_KEYDOWN, VK_RETURN, 0);
    // Bit 30 says that the key was already down: this is the repeat of a held Enter and must not
    // play again. The count therefore rises from 2 to 3, not to 4.
    SendMessageW(window->handle(), WM_KEYDOWN, VK_RETURN, LPARAM(1) << 30);
    EXPECT_EQ(opened.size(), 3u);
    SendMessageW(window->handle(), WM_KEYDOWN, VK_DOWN, 0);
    // Space is sent as a press and a release, so the check holds whichever of the two the window
    // acts on.
    SendMessageW(window->handle(), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(window->handle(), WM_KEYUP, VK_SPACE, 0);
    // The count stays at 3: the refused address does not reach the shell, and the box below tells
    // the user instead.
    EXPECT_EQ(opened.size(), 3u);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "\xE2\x80\x9C"
                                 "Local\xE2\x80\x9D could not be played: its stream "
                                 "address is not a network address.");
}

// The keyboard's moves frame the stations as the launcher layer decides. The
// window lets no frame go, so each case has a window of its own.
TEST_F(WindowTest, TheKeysMoveTheFrameAsTheLauncherDecides)
{
    std::vector<ServedStation> stations;
    // Stations are named "A", "B" and so on by index, which lets a framed index be compared with
    // the letter a case expects. The index also changes the colour, so the logos differ.
    for (std::size_t i = 0; i < test::kMoveStations; ++i)
        stations.push_back({std::string(1, char('A' + i)), "http://radio/" + std::to_string(i),
                            picture(0xFF000000 | std::uint32_t(i * 0x1F))});
    publish(stations);
    writeServerSettings(test::kMoveColumns, 3, "Radio");
    // A key message says nothing about Shift. It is set in the thread's own key table, where
    // GetKeyState looks, with the high bit 0x80 for a key that is down.
    const auto shift = [](bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    };
    // Next and Previous are both Tab. What tells them apart is the Shift state, which the loop
    // sets around the message.
    const auto keyOf = [](GridMove move) -> WPARAM {
        switch (move) {
        case GridMove::Left:
            return VK_LEFT;
        case GridMove::Right:
            return VK_RIGHT;
        case GridMove::Up:
            return VK_UP;
        case GridMove::Down:
            return VK_DOWN;
        case GridMove::Next:
        case GridMove::Previous:
            break;
        }
        return VK_TAB;
    };
    for (const test::GridMoveCase& c : test::gridMoveCases()) {
        SCOPED_TRACE(c.name);
        // Without this, reached() would find the Ready of the case before and the wait would end
        // before the new window has started.
        phases.clear();
        const auto window = makeWindow();
        window->show(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::Ready); }, 20s));
        // Each case starts with nothing framed, so its first step also tests where a move goes
        // from there.
        ASSERT_EQ(window->framed(), std::nullopt);
        for (const test::GridMoveStep& step : c.steps) {
            shift(step.move == GridMove::Previous);
            SendMessageW(window->handle(), WM_KEYDOWN, keyOf(step.move), 0);
            // Let go before the assertions: a failing ASSERT leaves the test at once and would
            // otherwise leave Shift down for the tests after it.
            shift(false);
            ASSERT_TRUE(window->framed().has_value());
            // Turns the index back into the station's letter: index 2 is "C".
            EXPECT_EQ(char('A' + *window->framed()), step.framed) << "move " << int(step.move);
        }
    }
}

// A catalogue made to stall the window: a logo named by megabytes, and a
// name of a megabyte whose address is refused. Both stations show as tiles
// without a box; the tooltip and the warning of a click show the start of the
// name, cut.
TEST_F(WindowTest, LongTextsFromTheCatalogueAreCutBeforeTheWindowShowsThem)
{
    const std::string name = "Radio " + std::string(1'000'000, 'n');
    // Each station takes two lines: its name, then the logo's digest, a space and the address. The
    // first has four million characters where the digest belongs, the second a name of 1,000,006.
    const std::string control = "Long logo name\r\n" + std::string(4'000'000, 'f') +
                                " http://radio/a.mp3\r\n" + name + "\r\n" + std::string(32, '0') +
                                " file:///x\r\n";
    server.put("/quelmor.ctl", control);
    // The digest matches the oversized file, so it passes as verified and its texts get as far as
    // the window.
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(1, 2, "Long");
    const auto window = makeWindow();
    window->show(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::Ready); }, 20s));
    EXPECT_TRUE(window->showsTile(0));
    EXPECT_TRUE(window->showsTile(1));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list. The cut keeps a failing report readable.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.substr(0, 200);

    TooltipSearch search{window->handle()};
    EnumThreadWindows(GetCurrentThreadId(), findTooltip, reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.tooltip, nullptr);
    SendMessageW(window->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = search.tooltip;
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(window->handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    const std::wstring_view tooltip(info.lpszText);
    EXPECT_TRUE(tooltip.starts_with(L"Radio nnn"));
    EXPECT_TRUE(tooltip.ends_with(L"nnn\u2026"));
    // The limit counts UTF-8 bytes, and the name's letters take one each. The one more is the
    // ellipsis, a single wide character.
    EXPECT_LE(tooltip.size(), kMaxShownBytes + 1);

    SendMessageW(window->handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageW(window->handle(), WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& warning = boxes[0].text;
    EXPECT_TRUE(warning.starts_with("\xE2\x80\x9CRadio nnn")) << warning.substr(0, 40);
    // The reason stands whole after the cut name: the name is shortened before the sentence is
    // built, not the finished sentence at its end.
    EXPECT_TRUE(
        warning.ends_with("nnn\u2026\xE2\x80\x9D could not be played: its stream address is "
                          "not a network address."))
        << warning.substr(0, 40);
    EXPECT_LT(warning.size(), kMaxBoxLineBytes);
}

TEST_F(WindowTest, WithoutAVerifiedControlFileTheFailureMessageEndsTheStart)
{
    // No settings file: every address is empty.
    const auto window = makeWindow();
    // Kept from before the start, because the last check asks about this handle once the window
    // has been destroyed.
    const HWND handle = window->handle();
    window->show(SW_SHOWNOACTIVATE);
    // Ready comes although the update failed. The next test, whose settings file is too short,
    // waits for StartFailed instead.
    ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::Ready); }, 20s));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kFailureMessage);
    // The box's text is the fixed message; what went wrong stands in the details.
    EXPECT_NE(boxes[0].details.find("no settings file: none at ./distribute.url"),
              std::string::npos)
        << boxes[0].details;
    EXPECT_EQ(window->exitStatus(), 1);
    // The window ends with the message.
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(WindowTest, ASettingsFileOfTooFewLinesIsTheExceptionDisplays)
{
    // Three lines fill the indexes 0 to 2. The fourth, the number of columns, would be index 3,
    // which is the number in the message below.
    writeSettings("a\r\nb\r\nc\r\n");
    const auto window = makeWindow();
    window->show(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::StartFailed); }, 10s));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "List index out of bounds (3)");
    // The window stays as designed, and a close ends it as failed.
    EXPECT_EQ(textOf(window->handle()), kDesignedCaption);
    EXPECT_EQ(textOf(window->statusLabel()), kInitialStatus);
    EXPECT_EQ(window->exitStatus(), 1);
}

TEST_F(WindowTest, ItsRequestsAreTheBytesTheLinuxLauncherSends)
{
    const std::string logoBytes = picture(0xFF2040C0);
    const std::string logoDigest = digestTextOf(logoBytes);
    const std::string control = "Aurora\r\n" + logoDigest + " http://radio/a.mp3\r\n";
    const auto ok = [](const std::string& body) {
        return closeAfter({"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body});
    };
    // The replies stand in the order the launcher asks: digest, control file, logo. requests()
    // keeps that order, so index 1 below is the control file.
    ScriptedServer scripted({ok(digestTextOf(control)), ok(control), ok(logoBytes)});
    // A path with a space and a byte above 0x7E, which go percent-encoded,
    // a query and a "%" that go as they are.
    const std::string digestUrl = scripted.url("/quelmor.dig?v=1%41");
    const std::string controlUrl = scripted.url("/the catalogue/quelmor.ctl");
    const std::string logoBase = scripted.url("/logos \xC3\xA9/");
    // The settings name the control file first and the digest second, the reverse of the order in
    // which they are fetched.
    writeSettings(controlUrl + "\r\n" + digestUrl + "\r\n" + logoBase + "\r\n1\r\n1\r\nR\r\n");

    const auto window = makeWindow();
    window->show(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(runEventsUntil([&] { return reached(MainWindow::Phase::Ready); }, 20s));
    // Stops the test when a request is missing, since the indexes below would be out of range.
    ASSERT_EQ(scripted.requests().size(), 3u);
    // The expected side of these three comes from requestBytes itself. The literal texts further
    // down pin the bytes, so a change in that function shows up too.
    EXPECT_EQ(scripted.requests()[0], requestBytes(splitUrl(digestUrl)));
    EXPECT_EQ(scripted.requests()[1], requestBytes(splitUrl(controlUrl)));
    EXPECT_EQ(scripted.requests()[2], requestBytes(splitUrl(logoBase + logoDigest + ".jpg")));
    // As they go on the wire from either launcher.
    const std::string host = "127.0.0.1:" + std::to_string(scripted.port());
    EXPECT_EQ(scripted.requests()[1],
              "GET /the%20catalogue/quelmor.ctl HTTP/1.0\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
              "User-Agent: Mozilla/4.0 (compatible; ICS)\r\n"
              "Host: " +
                  host + "\r\n\r\n");
    // The space becomes %20 and the two UTF-8 bytes of the accented letter become %C3%A9, one
    // escape for each byte.
    EXPECT_TRUE(scripted.requests()[2].starts_with("GET /logos%20%C3%A9/" + logoDigest +
                                                   ".jpg HTTP/1.0\r\n"));
    EXPECT_TRUE(window->showsPicture(0));
}
