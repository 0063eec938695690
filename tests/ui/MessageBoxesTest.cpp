// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MessageBoxes.h"

#include "core/Error.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quelmor;

// The folder is dropped and the first letter keeps its case, while the rest turns to lower case:
// QUELMOR.v2.bin gives Quelmor. A name that begins with its dot gives an empty title.
TEST(ApplicationTitle, IsTheExecutableNameUpToItsFirstDot)
{
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/usr/bin/quelmor")), QStringLiteral("quelmor"));
    EXPECT_EQ(applicationTitleFor(QStringLiteral("C:/x/Quelmor.EXE")), QStringLiteral("Quelmor"));
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/opt/QUELMOR.v2.bin")),
              QStringLiteral("Quelmor"));
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/opt/.hidden")), QString());
}

// Above means a higher character code than the full stop's 46: l and / (47) get one, while ), the
// comma (44) and the full stop itself do not.
TEST(ExceptionDisplayText, AppendsAFullStopAfterCharactersAboveIt)
{
    const auto text = [](auto&& error) {
        return exceptionDisplayText(std::make_exception_ptr(error));
    };
    EXPECT_EQ(text(OpenError("./distribute.url")), "Cannot open file ./distribute.url.");
    EXPECT_EQ(text(ListIndexError(3)), "List index out of bounds (3)");
    EXPECT_EQ(text(Error("Done.")), "Done.");
    EXPECT_EQ(text(Error("ends with comma,")), "ends with comma,");
    EXPECT_EQ(text(Error("ends in slash/")), "ends in slash/.");
    EXPECT_EQ(text(Error("")), "");
    EXPECT_EQ(text(std::runtime_error("not ours")), "");
    EXPECT_EQ(text(42), "");
}
