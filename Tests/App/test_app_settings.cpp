// SPDX-License-Identifier: GPL-3.0-or-later
// The "sound effects" setting at launch: the silent prestart file plays
// whatever it says, and with it off no sound plays afterwards. What plays is
// seen from outside, as the sound files the player opens. The two settings'
// menu items: their marks, what choosing them stores and changes, and a
// relaunch that keeps it.
#include "AppSupport.h"

#include "FifoReaders.h"
#include "KesmorGraphics.h"
#include "KesmorModelData.h"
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
    itsDelegate->audioPlayer()->waitUntilReady();
    if (!itsDelegate->audioPlayer()->hasMusicPlayer())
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

// A setting as its menu item, the file and the running game know it.
struct SettingItem {
    const char *itsItemKey;
    const char *itsSettingKey;
    bool itsDefault;
};

const SettingItem kSettingItems[] = {
    {"Sound Effects", "sound effects", true},
    {"Colour-Blind Palette", "colour-blind palette", false},
};

// Each launch starts from a settings file that holds what the test stored.
class SettingsMenu : public LaunchedGame {
protected:
    void SetUp() override { ClearTheSettings(); }
    void TearDown() override
    {
        if (itsDelegate != nullptr)
            LaunchedGame::TearDown();
        ClearTheSettings();
    }
    static void ClearTheSettings()
    {
        QSettings theSettings = TheUsersSettings();
        theSettings.clear();
        theSettings.sync();
    }
    void Launch() { LaunchedGame::SetUp(); }
    void Relaunch()
    {
        LaunchedGame::TearDown();
        Launch();
    }

    // What the running game does now, whatever the menu shows.
    bool valueInTheGame(const SettingItem &anItem)
    {
        if (std::string(anItem.itsSettingKey) == "sound effects")
            return SoundEffectsSwitchIsOn();
        return WithModel([](ModelData *md) { return md->itsLevelPalette; })
            == LevelPaletteColourBlind;
    }
    // The item's mark as the opened menu shows it; the menu is closed again.
    bool markInTheOpenedMenu(const SettingItem &anItem, bool *aMark)
    {
        if (!OpenMenu("Kesmor"))
            return false;
        *aMark = itemOf("Kesmor", anItem.itsItemKey)->isChecked();
        return Xdo({"key", "Escape"})
            && ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; });
    }
    bool chooseWithTheMouse(const SettingItem &anItem)
    {
        return OpenMenu("Kesmor") && ChooseItem("Kesmor", anItem.itsItemKey);
    }
};

TEST_F(SettingsMenu, TheItemsAreCheckableAndShowTheDefaultsWithoutWritingThem)
{
    Launch();
    for (const SettingItem &theSetting : kSettingItems) {
        SCOPED_TRACE(theSetting.itsItemKey);
        QAction *theItem = itemOf("Kesmor", theSetting.itsItemKey);
        ASSERT_NE(theItem, nullptr);
        EXPECT_TRUE(theItem->isCheckable());
        EXPECT_TRUE(theItem->isEnabled());
        bool theMark = !theSetting.itsDefault;
        ASSERT_TRUE(markInTheOpenedMenu(theSetting, &theMark));
        EXPECT_EQ(theMark, theSetting.itsDefault);
        EXPECT_EQ(valueInTheGame(theSetting), theSetting.itsDefault);
    }
    QSettings theSettings = TheUsersSettings();
    for (const SettingItem &theSetting : kSettingItems)
        EXPECT_FALSE(theSettings.contains(theSetting.itsSettingKey)) << theSetting.itsSettingKey;
}

TEST_F(SettingsMenu, ChoosingAnItemChangesTheGameAtOnceAndTheNextLaunchKeepsIt)
{
    Launch();
    for (const SettingItem &theSetting : kSettingItems) {
        SCOPED_TRACE(theSetting.itsItemKey);
        bool theChanged = !theSetting.itsDefault;
        ASSERT_TRUE(chooseWithTheMouse(theSetting));
        EXPECT_EQ(valueInTheGame(theSetting), theChanged);
        EXPECT_EQ(itemOf("Kesmor", theSetting.itsItemKey)->isChecked(), theChanged);
        QSettings theSettings = TheUsersSettings();
        ASSERT_TRUE(theSettings.contains(theSetting.itsSettingKey));
        EXPECT_EQ(theSettings.value(theSetting.itsSettingKey).toBool(), theChanged);
    }

    Relaunch();
    for (const SettingItem &theSetting : kSettingItems) {
        SCOPED_TRACE(theSetting.itsItemKey);
        bool theChanged = !theSetting.itsDefault;
        EXPECT_EQ(valueInTheGame(theSetting), theChanged);
        bool theMark = !theChanged;
        ASSERT_TRUE(markInTheOpenedMenu(theSetting, &theMark));
        EXPECT_EQ(theMark, theChanged);

        // And back: the default is then stored as well.
        ASSERT_TRUE(chooseWithTheMouse(theSetting));
        EXPECT_EQ(valueInTheGame(theSetting), theSetting.itsDefault);
        EXPECT_EQ(
            TheUsersSettings().value(theSetting.itsSettingKey).toBool(), theSetting.itsDefault);
    }

    Relaunch();
    for (const SettingItem &theSetting : kSettingItems) {
        EXPECT_EQ(valueInTheGame(theSetting), theSetting.itsDefault) << theSetting.itsItemKey;
        EXPECT_EQ(itemOf("Kesmor", theSetting.itsItemKey)->isChecked(), theSetting.itsDefault)
            << theSetting.itsItemKey;
    }
}

// Whatever changed the game's state, the opened menu shows it as it is now.
TEST_F(SettingsMenu, TheMarksShowTheGameAsItIsWhenTheMenuOpens)
{
    Launch();
    SetSoundEffectsSwitch(false);
    WithModel([](ModelData *md) {
        SetLevelPalette(md, LevelPaletteColourBlind);
        return 0;
    });
    for (const SettingItem &theSetting : kSettingItems) {
        bool theMark = theSetting.itsDefault;
        ASSERT_TRUE(markInTheOpenedMenu(theSetting, &theMark));
        EXPECT_EQ(theMark, !theSetting.itsDefault) << theSetting.itsItemKey;
    }
}

// The pixels of the w = 0 level's hue, red, which the colour-blind palette
// does not have anywhere along its dark blue to light yellow.
int RedPixels(const QImage &anImage)
{
    int theCount = 0;
    for (int y = 0; y < anImage.height(); y++)
        for (int x = 0; x < anImage.width(); x++) {
            QColor c(anImage.pixel(x, y));
            double theHue = c.hsvHueF();
            theCount +=
                c.hsvSaturationF() > 0.5 && c.valueF() > 0.2 && std::min(theHue, 1 - theHue) < 0.04;
        }
    return theCount;
}

TEST_F(SettingsMenu, ThePaletteItemRedrawsTheMazeAtOnce)
{
    Launch();
    controller()->resetButton(1)->click();
    WithModel([](ModelData *md) {
        md->itsAngularVelocity = {0, 0, 0};  // the same picture but for the colours
        md->itsRedrawNeeded = true;
        return 0;
    });
    // The still maze on screen first, however slow the machine (a sanitizer
    // build takes a while over its first frames); then its settled count.
    const QRect theViewRect(view()->mapToGlobal(QPoint(0, 0)), view()->size());
    ASSERT_TRUE(ProcessEventsUntil([&] { return RedPixels(CaptureScreen(theViewRect)) > 200; }));
    ProcessEventsFor(300);
    const int theRedWithTheHues = RedPixels(CaptureScreen(theViewRect));
    ASSERT_GT(theRedWithTheHues, 200);

    ASSERT_TRUE(chooseWithTheMouse(kSettingItems[1]));
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return RedPixels(CaptureScreen(theViewRect)) < theRedWithTheHues / 100;
    })) << RedPixels(CaptureScreen(theViewRect))
        << " of " << theRedWithTheHues << " still red";

    ASSERT_TRUE(chooseWithTheMouse(kSettingItems[1]));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return RedPixels(CaptureScreen(theViewRect)) > theRedWithTheHues * 9 / 10; }));
}

// The file edited by hand before the launch: the marks and the game follow it.
TEST_F(SettingsMenu, TheMarksShowWhatTheFileSaidAtLaunch)
{
    const struct {
        const char *itsSoundEffects, *itsColourBlindPalette;  // as stored
        bool itsMarks[2];
    } theCases[] = {
        {"false", "true", {false, true}},
        {"true", "false", {true, false}},
        {"0", "yes", {false, true}},
    };
    for (const auto &c : theCases) {
        SCOPED_TRACE(std::string(c.itsSoundEffects) + ", " + c.itsColourBlindPalette);
        {
            QSettings theSettings = TheUsersSettings();
            theSettings.setValue("sound effects", c.itsSoundEffects);
            theSettings.setValue("colour-blind palette", c.itsColourBlindPalette);
            theSettings.sync();
        }
        Launch();
        for (int i = 0; i < 2; i++) {
            bool theMark = !c.itsMarks[i];
            ASSERT_TRUE(markInTheOpenedMenu(kSettingItems[i], &theMark));
            EXPECT_EQ(theMark, c.itsMarks[i]) << kSettingItems[i].itsItemKey;
            EXPECT_EQ(valueInTheGame(kSettingItems[i]), c.itsMarks[i])
                << kSettingItems[i].itsItemKey;
        }
        // What the launch read stays as it was written.
        EXPECT_EQ(TheUsersSettings().value("sound effects").toString(), c.itsSoundEffects);
        EXPECT_EQ(
            TheUsersSettings().value("colour-blind palette").toString(), c.itsColourBlindPalette);
        LaunchedGame::TearDown();
        ClearTheSettings();
    }
}

}  // namespace
