// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the game-window tests: the toolkit set up as the game's main
// sets it up, in English.
#include "TarvexAlertsQt.h"
#include "TarvexLanguage.h"
#include "TarvexOpenGLSetUp.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does it before each run) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    PrepareToolkitForOpenGL();
    QApplication theApplication(argc, argv);
    SetCurrentLanguage(u"en");
    int theStatus = RUN_ALL_TESTS();
    SetCurrentLanguage(u"--");
    return theStatus;
}
