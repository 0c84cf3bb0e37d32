// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the window tests that need no other language: a private
// settings folder, English, and the toolkit set up as the game's main sets it
// up. Built with KESMOR_ACCESSIBILITY_BRIDGE, the toolkit's bridge to the
// accessibility bus is switched on as a screen reader switches it on.
#include <QApplication>
#include <QDir>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    char theConfigFolder[] = "/tmp/kesmor-window-settings-XXXXXX";
    if (mkdtemp(theConfigFolder) == nullptr)
        return 2;
    setenv("XDG_CONFIG_HOME", theConfigFolder, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("LANG", "en_US.UTF-8", 1);
#ifdef KESMOR_ACCESSIBILITY_BRIDGE
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
#endif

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
