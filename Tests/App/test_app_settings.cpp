// SPDX-License-Identifier: GPL-3.0-or-later
// The "sound effects" setting at launch: the silent prestart file plays
// whatever it says, and with it off no sound plays afterwards. What plays is
// seen from outside, as the sound files the player opens.
#include "AppSupport.h"

#include "FifoReaders.h"
#include "TarvexSound.h"
#include "TarvexUserDefaults.h"

#include <QFileInfo>
#include <QSettings>

#include <sys/inotify.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

// The names of the files opened in a folder since the last look.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString &aFolder)
        : itsFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (itsFd >= 0)
            inotify_add_watch(itsFd, aFolder.toLocal8Bit().constData(), IN_OPEN);
    }
    ~OpenedFiles()
    {
        if (itsFd >= 0)
            close(itsFd);
    }
    bool isWatching() const { return itsFd >= 0; }
    std::set<std::string> take()
    {
        std::set<std::string> theNames;
        alignas(inotify_event) char theBuffer[4096];
        ssize_t theCount;
        while ((theCount = read(itsFd, theBuffer, sizeof theBuffer)) > 0)
            for (char *p = theBuffer; p < theBuffer + theCount;) {
                const inotify_event *e = reinterpret_cast<const inotify_event *>(p);
                if (e->len > 0)
                    theNames.insert(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        return theNames;
    }

private:
    int itsFd;
};

QSettings TheUsersSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "kesmor", "kesmor");
}

struct SettingCase {
    const char *itsName;
    const char *itsStored;  // null: no value in the file
    bool itsSoundEffectsOn;
};

// Names the case in test listings.
void PrintTo(const SettingCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class SoundEffectsAtLaunch : public LaunchedGame,
                             public ::testing::WithParamInterface<SettingCase> {
protected:
    void SetUp() override
    {
        ShutDownAudio();  // so that this launch sets it up, and plays the prestart file
        QSettings theSettings = TheUsersSettings();
        theSettings.clear();
        if (GetParam().itsStored != nullptr)
            theSettings.setValue("sound effects", GetParam().itsStored);
        theSettings.sync();
        itsOpened.reset(new OpenedFiles(ResourcePath("Sounds")));
        ASSERT_TRUE(itsOpened->isWatching());
        LaunchedGame::SetUp();
    }
    void TearDown() override
    {
        LaunchedGame::TearDown();
        QSettings theSettings = TheUsersSettings();
        theSettings.clear();
        theSettings.sync();
    }
    std::unique_ptr<OpenedFiles> itsOpened;
};

TEST_P(SoundEffectsAtLaunch, ThePrestartFilePlaysAndTheSettingDecidesTheRest)
{
    WaitUntilAudioIsReady();
    if (!AudioHasMusicPlayer())
        GTEST_SKIP() << "no SoundFont here, so no MIDI file plays at all";
    EXPECT_EQ(itsOpened->take().count("SilenceToPrestartMIDI.mid"), 1u);
    EXPECT_EQ(SoundEffectsSwitchIsOn(), GetParam().itsSoundEffectsOn);

    PlaySound(u"MazeSolved.mid");  // what a solved maze asks for
    ProcessEventsFor(100);
    EXPECT_EQ(itsOpened->take().count("MazeSolved.mid"), GetParam().itsSoundEffectsOn ? 1u : 0u);

    // The launch writes nothing: a file with no value stays without one.
    EXPECT_EQ(TheUsersSettings().contains("sound effects"), GetParam().itsStored != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Setting, SoundEffectsAtLaunch,
    ::testing::Values(SettingCase {"Off", "false", false}, SettingCase {"On", "true", true},
        SettingCase {"Missing", nullptr, true}),
    [](const ::testing::TestParamInfo<SettingCase> &anInfo) { return anInfo.param.itsName; });

TEST(UserSettings, LiveInTheUsersConfigFolder)
{
    SetUserPrefBool(u"sound effects", false);
    QString theFile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kesmor/kesmor.conf";
    EXPECT_TRUE(QFileInfo::exists(theFile)) << qPrintable(theFile);
    EXPECT_FALSE(GetUserPrefBool(u"sound effects"));
    QSettings theSettings = TheUsersSettings();
    theSettings.clear();
    theSettings.sync();
}

std::filesystem::path SettingsFile()
{
    return std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "kesmor/kesmor.conf";
}

TEST(UserSettings, AFifoInTheirPlaceGivesTheDefaultsAtOnceAndIsNotWrittenOver)
{
    ASSERT_TRUE(MakeFifo(SettingsFile()));
    RegisterUserDefaultBool(u"on by default", true);
    RegisterUserDefaultBool(u"off by default", false);
    bool theOn = false, theOff = true, theOffAfterASet = true;
    EXPECT_TRUE(ReturnsWithoutWaitingOnFifos({SettingsFile()}, [&] {
        theOn = GetUserPrefBool(u"on by default");
        theOff = GetUserPrefBool(u"off by default");
        SetUserPrefBool(u"off by default", true);
        theOffAfterASet = GetUserPrefBool(u"off by default");
    })) << "hung on the FIFO";
    EXPECT_TRUE(theOn);
    EXPECT_FALSE(theOff);
    EXPECT_FALSE(theOffAfterASet);
    EXPECT_TRUE(IsFifo(SettingsFile()));
    std::filesystem::remove(SettingsFile());
}

class FifoInPlaceOfTheSettings : public LaunchedGame {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeFifo(SettingsFile()));
        ShutDownAudio();
        SetSoundEffectsSwitch(false);  // so that only the default can turn it on
        ASSERT_TRUE(ReturnsWithoutWaitingOnFifos({SettingsFile()}, [this] {
            LaunchedGame::SetUp();
        })) << "the launch hung on the FIFO";
    }
    void TearDown() override
    {
        LaunchedGame::TearDown();
        std::filesystem::remove(SettingsFile());
    }
};

TEST_F(FifoInPlaceOfTheSettings, TheGameLaunchesWithTheDefaultSetting)
{
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(SoundEffectsSwitchIsOn());
    EXPECT_TRUE(IsFifo(SettingsFile()));
}

}  // namespace
