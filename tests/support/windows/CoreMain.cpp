// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <windows.h>

// The tests need no application object on Windows: the event loop is the
// thread's message queue.
int main(int argc, char** argv)
{
    // A failing test reports on the console rather than in a box that no one
    // is there to close.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
