// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/DisplayText.h"

#include <gtest/gtest.h>

using namespace quelmor;

TEST(DisplayText, ValidUtf8IsShownAsUtf8)
{
    EXPECT_EQ(displayText("Radio \xc3\xa4\xe2\x82\xac"), QStringLiteral(u"Radio ä€"));
    EXPECT_EQ(displayText("plain"), QStringLiteral("plain"));
    EXPECT_EQ(displayText(""), QString());
}

TEST(DisplayText, OtherBytesAreWindows1252)
{
    // E9 followed by a space is not valid UTF-8, so the text is read as Windows-1252.
    EXPECT_EQ(displayText("Caf\xe9 \x80 \x93x\x94"), QStringLiteral(u"Café € “x”"));
    // Windows-1252 has no character for 81, which becomes the control character of that number.
    EXPECT_EQ(displayText("\x81"), QString(QChar(0x81)));
}
