// SPDX-License-Identifier: GPL-3.0-or-later
// The one main of the Qt test programs: the GoogleTest run inside the
// toolkit, set up as the game's main sets it up. Each program picks what it
// needs through KESMOR_TEST_MAIN, a sum of the options below, given by
// kesmor_test_main() in Tests/Support/CMakeLists.txt (no options: a
// QApplication prepared for OpenGL, and nothing else).
#include "TarvexLanguage.h"
#include "TarvexOpenGLSetUp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace TestMain {
enum Option : unsigned {
    // A QCoreApplication in place of the QApplication: no display, no OpenGL.
    CoreApplication = 1,
    // A private settings folder (XDG_CONFIG_HOME), never the real user's.
    PrivateSettings = 2,
    // The locale English (LANG), as a user would choose it.
    EnglishLocale = 4,
    // With EnglishLocale: with KESMOR_APP_TEST_LANG set (to a LANG value such
    // as "de_DE.UTF-8") the run is a child that a test started, in that
    // language, and only the tests it registers run (RegisterLanguageChildTests,
    // which the program defines); KESMOR_APP_TEST_CODE names the dictionary
    // they expect.
    LanguageChildren = 8,
    // The English dictionary made current around the run.
    EnglishDictionary = 16,
    // The toolkit's bridge to the accessibility bus switched on, as a screen
    // reader switches it on.
    AccessibilityBridge = 32,
};
}  // namespace TestMain

#ifndef KESMOR_TEST_MAIN
#define KESMOR_TEST_MAIN 0
#endif

namespace {

using namespace TestMain;
constexpr unsigned kOptions = KESMOR_TEST_MAIN;

constexpr bool Has(Option anOption)
{
    return (kOptions & anOption) != 0;
}

}  // namespace

// Defined by the program built with LanguageChildren, and by no other: weak,
// so that the others link without it.
__attribute__((weak)) void RegisterLanguageChildTests(const char *aLanguage, const char *aCode);

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does it before each run) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    char theConfigFolder[] = "/tmp/kesmor-test-settings-XXXXXX";
    if (Has(PrivateSettings)) {
        if (mkdtemp(theConfigFolder) == nullptr)
            return 2;
        setenv("XDG_CONFIG_HOME", theConfigFolder, 1);
    }
    if (Has(EnglishLocale)) {
        // The toolkit reads the user's languages once, so another one needs a
        // process of its own.
        const char *theChildLanguage =
            Has(LanguageChildren) ? getenv("KESMOR_APP_TEST_LANG") : nullptr;
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANGUAGE");
        setenv("LANG", theChildLanguage != nullptr ? theChildLanguage : "en_US.UTF-8", 1);
        if (theChildLanguage != nullptr && RegisterLanguageChildTests != nullptr) {
            const char *theCode = getenv("KESMOR_APP_TEST_CODE");
            RegisterLanguageChildTests(theChildLanguage, theCode != nullptr ? theCode : "");
            ::testing::GTEST_FLAG(filter) = "InLanguage*";
        }
    }
    if (Has(AccessibilityBridge))
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);

    std::unique_ptr<QCoreApplication> theApplication;
    if (Has(CoreApplication)) {
        theApplication.reset(new QCoreApplication(argc, argv));
    } else {
        PrepareToolkitForOpenGL();
        theApplication.reset(new QApplication(argc, argv));
    }
    if (Has(EnglishDictionary))
        SetCurrentLanguage(u"en");

    const int theStatus = RUN_ALL_TESTS();

    if (Has(EnglishDictionary))
        SetCurrentLanguage(u"--");
    if (Has(PrivateSettings))
        QDir(theConfigFolder).removeRecursively();
    return theStatus;
}
