// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the application tests: a private settings folder (never the
// real user's), the language chosen through the environment as a user would
// choose it, and the toolkit set up as the game's main sets it up.
//
// With KESMOR_APP_TEST_LANG set (to a LANG value such as "de_DE.UTF-8") the
// run is a child that a test started, and only the tests in that language
// run; KESMOR_APP_TEST_CODE names the dictionary they expect.
#include "AppSupport.h"

#include <QApplication>
#include <QDir>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

void RegisterLanguageChildTests(const char *aLanguage, const char *aCode);

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does it before each run) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    char theConfigFolder[] = "/tmp/kesmor-app-settings-XXXXXX";
    if (mkdtemp(theConfigFolder) == nullptr)
        return 2;
    setenv("XDG_CONFIG_HOME", theConfigFolder, 1);

    // The toolkit reads the user's languages once, so another one needs a process of its own.
    const char *theChildLanguage = getenv("KESMOR_APP_TEST_LANG");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("LANG", theChildLanguage != nullptr ? theChildLanguage : "en_US.UTF-8", 1);
    if (theChildLanguage != nullptr) {
        const char *theCode = getenv("KESMOR_APP_TEST_CODE");
        RegisterLanguageChildTests(theChildLanguage, theCode != nullptr ? theCode : "");
        ::testing::GTEST_FLAG(filter) = "InLanguage*";
    }

    QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    QSurfaceFormat theDefault;
    theDefault.setVersion(3, 3);
    theDefault.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(theDefault);
    QApplication theApplication(argc, argv);

    int theStatus = RUN_ALL_TESTS();
    QDir(theConfigFolder).removeRecursively();
    return theStatus;
}
