// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the settings tests: a private settings folder, never the real
// user's, set before anything reads it.
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    char theConfigFolder[] = "/tmp/kesmor-settings-XXXXXX";
    if (mkdtemp(theConfigFolder) == nullptr)
        return 2;
    setenv("XDG_CONFIG_HOME", theConfigFolder, 1);
    QCoreApplication theApplication(argc, argv);
    int theStatus = RUN_ALL_TESTS();
    QDir(theConfigFolder).removeRecursively();
    return theStatus;
}
