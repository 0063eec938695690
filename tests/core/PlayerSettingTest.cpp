// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlayerSetting.h"

#include <gtest/gtest.h>

using namespace quelmor;

// Feeds small settings texts to playerSetting and compares the player line it returns, first in
// the default mode and then with PlayerValue::AsWritten. The default mode takes quotes off and
// decodes backslash escapes, while AsWritten hands both back untouched. In either mode a semicolon
// outside quotes ends the value and one inside them does not. Both tests walk a table with
// EXPECT_EQ, so a failing row is reported by its name and the rows after it still run.
TEST(PlayerSetting, IsThePlayerKeyOfTheGeneralSection)
{
    // The texts are C++ literals, so a backslash of the settings text is doubled here and an
    // escaped one takes four. In the "escapes" row the text reads a\tb\"c\x00e9: the result has a
    // tab, a bare quote and U+00E9, which comes out as the UTF-8 bytes C3 A9.
    const struct
    {
        const char* name;
        const char* text;
        const char* player;
    } cases[] = {
        {"general", "[General]\nplayer=mpv --fs %u\n", "mpv --fs %u"},
        {"before any section", "player = vlc %u \r\n[Other]\nx=1\n", "vlc %u"},
        {"another section's", "[Other]\nplayer=mpv\n", ""},
        {"back in general", "[Other]\nplayer=a\n[General]\nplayer=b\n", "b"},
        {"the last line wins", "[General]\nplayer=a\nplayer=b", "b"},
        {"none", "[General]\nplayers=a\nplay=b\n", ""},
        {"empty", "", ""},
        {"quoted", "[General]\nplayer=\"C:\\\\Program Files\\\\VLC\\\\vlc.exe\" %u",
         "C:\\Program Files\\VLC\\vlc.exe %u"},
        {"quoted spaces kept", "player=\" mpv \"", " mpv "},
        {"a comma", "player=\"mpv --a=1,2\" %u", "mpv --a=1,2 %u"},
        {"unquoted comma", "player=mpv --a=1,2", "mpv --a=1,2"},
        {"a comment", "player=mpv ; not this", "mpv"},
        {"a quoted semicolon", "player=\"mpv --x=a;b\"", "mpv --x=a;b"},
        {"escapes", "player=a\\tb\\\"c\\x00e9", "a\tb\"c\xC3\xA9"},
        {"CR line ends", "[General]\rplayer=mpv\r", "mpv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playerSetting(c.text), c.player) << c.name;
}

// Windows paths and quoted words reach the player line as the user wrote
// them: no backslash is an escape there, and the quotes are the command
// line's own.
TEST(PlayerSetting, AsWrittenKeepsBackslashesAndQuotes)
{
    // Text and expected value carry the same backslashes, as nothing is decoded: \x64 and \new
    // stay parts of a path. Blanks around the value still go, as in the row with the trailing
    // comment.
    const struct
    {
        const char* name;
        const char* text;
        const char* player;
    } cases[] = {
        {"a quoted path",
         "[General]\r\nplayer=\"C:\\Program Files\\VideoLAN\\VLC\\vlc.exe\" %u\r\n",
         "\"C:\\Program Files\\VideoLAN\\VLC\\vlc.exe\" %u"},
        {"what would be escapes", "player=C:\\tools\\x64\\new\\run.exe \\\"%u\\\"",
         "C:\\tools\\x64\\new\\run.exe \\\"%u\\\""},
        {"a share", "player=\\\\server\\players\\p.exe", "\\\\server\\players\\p.exe"},
        {"a quoted semicolon, then a comment", "player= \"p.exe\" \"--t=a;b\" %u ; c",
         "\"p.exe\" \"--t=a;b\" %u"},
        {"a doubled quote", "player=p.exe \"a\"\"b;\" %u", "p.exe \"a\"\"b;\" %u"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playerSetting(c.text, PlayerValue::AsWritten), c.player) << c.name;
}
