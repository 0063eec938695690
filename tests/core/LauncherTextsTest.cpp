// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LauncherTexts.h"

#include "core/Error.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quelmor;

// Checks the texts derived from a program path and from a caught exception. A title is what
// follows the last slash or backslash, cut at the first dot, with its first character kept and
// later capitals lowered: QUELMOR.v2.exe becomes Quelmor. Exceptions of foreign types yield empty
// texts.
TEST(ApplicationTitle, IsTheProgramFileNameUpToItsFirstDotInLowerCaseButTheFirst)
{
    const struct
    {
        const char* path;
        const char* title;
    } cases[] = {
        {"/usr/bin/quelmor", "quelmor"},
        {"C:\\Program Files\\Quelmor\\quelmor.exe", "quelmor"},
        {"C:/x/Quelmor.EXE", "Quelmor"},
        {"D:\\QUELMOR.v2.exe", "Quelmor"},
        {"/opt/.hidden", ""},
        {"quelmor", "quelmor"},
        {"C:\\a.b\\RADIO", "Radio"},
        // Latin-1's capitals, after the first character; the first as it is.
        {"C:\\\xC3\x89T\xC3\x89.exe", "\xC3\x89t\xC3\xA9"},
        {"/opt/X\xC3\x97Y", "X\xC3\x97y"},
        {"/opt/\xCE\xA9MEGA", "\xCE\xA9mega"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applicationTitleOf(c.path), c.title) << c.path;
}

TEST(ExceptionDisplayText, AppendsAFullStopAfterCharactersAboveIt)
{
    // Taking any type lets the same helper wrap the project's errors, a standard exception and a
    // plain int.
    const auto text = [](auto&& error) {
        return exceptionDisplayText(std::make_exception_ptr(error));
    };
    // The last character is compared with the full stop by its code. The slash lies just above it
    // and gets one appended, while the comma and the closing bracket lie below and do not.
    EXPECT_EQ(text(OpenError("./distribute.url")), "Cannot open file ./distribute.url.");
    EXPECT_EQ(text(ListIndexError(3)), "List index out of bounds (3)");
    EXPECT_EQ(text(Error("Done.")), "Done.");
    EXPECT_EQ(text(Error("ends with comma,")), "ends with comma,");
    EXPECT_EQ(text(Error("ends in slash/")), "ends in slash/.");
    EXPECT_EQ(text(Error("JPEG error #53")), "JPEG error #53.");
    EXPECT_EQ(text(Error("")), "");
    EXPECT_EQ(text(std::runtime_error("not ours")), "");
    EXPECT_EQ(text(42), "");
}

TEST(ExceptionDetails, AreOurErrorsOwnAndNothingOfOthers)
{
    EXPECT_EQ(exceptionDetails(std::make_exception_ptr(OpenError("a.url", "permission denied"))),
              "a.url: permission denied");
    EXPECT_EQ(exceptionDetails(std::make_exception_ptr(std::runtime_error("x"))), "");
}
