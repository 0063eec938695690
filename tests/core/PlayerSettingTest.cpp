// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlayerSetting.h"

#include <gtest/gtest.h>

using namespace quelmor;

TEST(PlayerSetting, IsThePlayerKeyOfTheGeneralSection)
{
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
