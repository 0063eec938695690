/*
 * Checks the texts shown to the user: bytes decoded for display, the application title derived
 * from the executable's path, and the message made from a caught exception.
 */
#include "DisplayText.h"

#include "Exceptions.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quelmor;

TEST(DisplayText, ValidUtf8IsShownAsUtf8)
{
    EXPECT_EQ(displayText("Radio \xc3\xa4\xe2\x82\xac"), QStringLiteral(u"Radio ä€"));
    EXPECT_EQ(displayText("plain"), QStringLiteral("plain"));
    EXPECT_EQ(displayText(""), QString());
}

TEST(DisplayText, OtherBytesAreWindows1252)
{
    // 0xE9 followed by a space is not valid UTF-8, so the whole text is read as Windows-1252.
    EXPECT_EQ(displayText("Caf\xe9 \x80 \x93x\x94"), QStringLiteral(u"Café € “x”"));
    // Windows-1252 assigns nothing to 0x81; the byte keeps its value as a code point.
    EXPECT_EQ(displayText("\x81"), QString(QChar(0x81)));
}

TEST(ApplicationTitle, IsTheExecutableNameUpToItsFirstDot)
{
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/usr/bin/quelmor")), QStringLiteral("quelmor"));
    EXPECT_EQ(applicationTitleFor(QStringLiteral("C:/x/Quelmor.EXE")), QStringLiteral("Quelmor"));
    // Besides the cut at the first dot, capitals after the first letter become lower case.
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/opt/QUELMOR.v2.bin")),
              QStringLiteral("Quelmor"));
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/opt/.hidden")), QString());
}

// The last character decides by its code: '/' (0x2F) lies above '.' (0x2E) and gets a full stop,
// while ',' (0x2C) and ')' (0x29) do not. Foreign exceptions give an empty text.
TEST(ExceptionDisplayText, AppendsAFullStopAfterCharactersAboveIt)
{
    const auto text = [](auto&& error) {
        return exceptionDisplayText(std::make_exception_ptr(error));
    };
    EXPECT_EQ(text(EFOpenError("./distribute.url")), "Cannot open file ./distribute.url.");
    EXPECT_EQ(text(EStringListError(3)), "List index out of bounds (3)");
    EXPECT_EQ(text(Exception("Done.")), "Done.");
    EXPECT_EQ(text(Exception("ends with comma,")), "ends with comma,");
    EXPECT_EQ(text(Exception("ends in slash/")), "ends in slash/.");
    EXPECT_EQ(text(Exception("")), "");
    EXPECT_EQ(text(std::runtime_error("not ours")), "");
    EXPECT_EQ(text(42), "");
}
