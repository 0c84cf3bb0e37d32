// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's bools: what a stored text means, the registered
// defaults for missing keys, and that only a set value is ever written.
#include "TarvexUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QString SettingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/kesmor/kesmor.conf";
}

class UserDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings theSettings(QSettings::NativeFormat, QSettings::UserScope, "kesmor", "kesmor");
        theSettings.clear();
        theSettings.sync();
        QFile::remove(SettingsFile());
    }
    void Store(const QString &aText)
    {
        QSettings theSettings(QSettings::NativeFormat, QSettings::UserScope, "kesmor", "kesmor");
        theSettings.setValue("stored", aText);
        theSettings.sync();
    }
};

TEST_F(UserDefaults, StoredTextsReadAsBools)
{
    const struct {
        const char *itsText;
        bool itsValue;
    } theCases[] = {{"true", true}, {"TRUE", true}, {"yes", true}, {"Yes", true}, {"1", true},
        {"2", true}, {"0.5", true}, {" true ", true}, {"false", false}, {"no", false}, {"0", false},
        {"0.0", false}, {"", false}, {"maybe", false}};
    RegisterUserDefaultBool(u"stored", true);  // a stored value wins over the default
    for (const auto &c : theCases) {
        Store(c.itsText);
        EXPECT_EQ(GetUserPrefBool(u"stored"), c.itsValue) << "\"" << c.itsText << "\"";
    }
}

TEST_F(UserDefaults, AMissingKeyGivesItsRegisteredDefaultAndRegisteringWritesNothing)
{
    EXPECT_FALSE(GetUserPrefBool(u"never registered"));
    EXPECT_FALSE(GetUserPrefBool(nullptr));
    RegisterUserDefaultBool(u"on by default", true);
    RegisterUserDefaultBool(u"off by default", false);
    EXPECT_TRUE(GetUserPrefBool(u"on by default"));
    EXPECT_FALSE(GetUserPrefBool(u"off by default"));
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));

    SetUserPrefBool(u"on by default", false);
    EXPECT_TRUE(QFileInfo::exists(SettingsFile()));
    EXPECT_FALSE(GetUserPrefBool(u"on by default"));
    SetUserPrefBool(u"off by default", true);
    EXPECT_TRUE(GetUserPrefBool(u"off by default"));
}

TEST_F(UserDefaults, ALineTypedIntoTheFileIsRead)
{
    // As the help page tells a player to turn the sound off.
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    QFile theFile(SettingsFile());
    ASSERT_TRUE(theFile.open(QIODevice::WriteOnly));
    theFile.write("[General]\nsound effects=false\n");
    theFile.close();
    RegisterUserDefaultBool(u"sound effects", true);
    EXPECT_FALSE(GetUserPrefBool(u"sound effects"));
}

}  // namespace

// Counts (the best times' milliseconds): a whole number of zero or more, or
// none; anything else stored reads as none.
TEST_F(UserDefaults, StoredTextsReadAsCountsOrNone)
{
    const struct {
        const char *itsText;
        long long itsValue;
    } theCases[] = {{"0", 0}, {"65300", 65300}, {" 42 ", 42}, {"9000000000", 9000000000LL},
        {"-5", -1}, {"-0.5", -1}, {"1.5", -1}, {"1:05", -1}, {"", -1}, {"abc", -1}, {"12abc", -1}};
    for (const auto &c : theCases) {
        Store(c.itsText);
        EXPECT_EQ(GetUserPrefCount(u"stored"), c.itsValue) << "\"" << c.itsText << "\"";
    }
    EXPECT_EQ(GetUserPrefCount(u"never stored"), -1);
    EXPECT_EQ(GetUserPrefCount(nullptr), -1);
}

TEST_F(UserDefaults, ACountIsWrittenAsAWholeNumberAndANegativeOneRemovesItsKey)
{
    SetUserPrefCount(u"best", 65300);
    EXPECT_EQ(GetUserPrefCount(u"best"), 65300);
    QFile theFile(SettingsFile());
    ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(theFile.readAll().contains("best=65300\n"));
    theFile.close();
    SetUserPrefBool(u"other", true);
    SetUserPrefCount(u"best", -1);
    EXPECT_EQ(GetUserPrefCount(u"best"), -1);
    EXPECT_FALSE(QSettings(SettingsFile(), QSettings::IniFormat).contains("best"));
    EXPECT_TRUE(GetUserPrefBool(u"other"));
}
