// SPDX-License-Identifier: GPL-3.0-or-later
// Only the presets the game plays are read from the SoundFont: which presets
// a MIDI file selects, and that the music sounds exactly as it does with the
// whole SoundFont in memory.
#include "SoundTestSupport.h"
#include "TarvexSound.h"
#include "TarvexSoundFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Presets = std::vector<std::pair<int, int>>;

// A one-track file around aTrack's events (each with its delta time).
std::string MidiFile(const std::string &aTrack)
{
    std::string theTrack = aTrack + std::string("\x00\xFF\x2F\x00", 4);
    std::string theLength = {char(0), char(0), char(theTrack.size() >> 8), char(theTrack.size())};
    return std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14) + "MTrk" + theLength
        + theTrack;
}

Presets Scan(const std::string &aFile)
{
    return PresetsOfMidiFile(reinterpret_cast<const unsigned char *>(aFile.data()), aFile.size());
}

TEST(MidiPresets, EachProgramChangeOnceWithItsChannelsBank)
{
    struct {
        const char *itsName;
        std::string itsTrack;
        Presets itsPresets;
    } const theCases[] = {
        {"programs", std::string("\x00\xC0\x2E\x00\xC1\x09\x00\xC2\x2E", 9), {{0, 46}, {0, 9}}},
        {"bank select", std::string("\x00\xB3\x00\x08\x00\xC3\x10\x00\xC4\x10", 10),
            {{8, 16}, {0, 16}}},
        {"drum channel", std::string("\x00\xC9\x19", 3), {{128, 25}}},
        {"running status", std::string("\x00\x90\x3C\x40\x10\x3E\x40\x00\xC5\x05\x00\x07", 12),
            {{0, 5}, {0, 7}}},
        {"meta and sysex between",
            std::string("\x00\xFF\x51\x03\x07\xA1\x20\x00\xF0\x02\x7E\xF7\x00\xC0\x30", 15),
            {{0, 48}}},
        {"no program", std::string("\x00\x90\x3C\x40\x20\x80\x3C\x40", 8), {}},
    };
    for (const auto &c : theCases)
        EXPECT_EQ(Scan(MidiFile(c.itsTrack)), c.itsPresets) << c.itsName;
}

TEST(MidiPresets, AFileCutShortGivesWhatCameBeforeTheCut)
{
    std::string theFile = MidiFile(std::string("\x00\xC0\x2E\x00\xC1\x09\x00\xC2\x30", 9));
    EXPECT_EQ(Scan(theFile.substr(0, theFile.size() - 6)), (Presets {{0, 46}, {0, 9}}));
    EXPECT_EQ(Scan(std::string("MTrk\xFF\xFF\xFF\xFF", 8)), Presets {});
    EXPECT_EQ(Scan(std::string()), Presets {});
}

// Data bytes are below 128: a byte with the high bit set where a program or
// a bank belongs is no preset, and the events after it cannot be trusted.
TEST(MidiPresets, AStatusByteWhereDataBelongsEndsTheScan)
{
    struct {
        const char *itsName;
        std::string itsTrack;
    } const theCases[] = {
        {"program", std::string("\x00\xC0\x2E\x00\xC1\xAB\x00\xC2\x30", 9)},
        {"bank", std::string("\x00\xC0\x2E\x00\xB1\x00\x90\x00\xC1\x05", 10)},
        {"bank select's controller", std::string("\x00\xC0\x2E\x00\xB1\x80\x01\x00\xC1\x05", 10)},
        {"second byte of a note", std::string("\x00\xC0\x2E\x00\x91\x3C\xC1\x00\xC2\x30", 10)},
    };
    for (const auto &c : theCases)
        EXPECT_EQ(Scan(MidiFile(c.itsTrack)), (Presets {{0, 46}})) << c.itsName;
}

TEST(MidiPresets, TheFlourishPlaysHarpGlockenspielStringsAndPiano)
{
    SoundResources theResources;
    EXPECT_EQ(
        Scan(theResources.read("MazeSolved.mid")), (Presets {{0, 46}, {0, 9}, {0, 48}, {0, 0}}));
    EXPECT_EQ(Scan(theResources.read("SilenceToPrestartMIDI.mid")), Presets {});
}

void ExpectTheSameMusicWithOnlyThePlayedPresets(const std::string &aSoundFont);

// With only the played presets read, every sample of the music is the one
// the whole SoundFont gives.
TEST(MidiPresets, TheMusicIsTheSameAsWithTheWholeSoundFont)
{
    TestApplication();
    SoundResources theResources;
    // The system's, and the large one when it is there beside it.
    std::vector<std::string> theSoundFonts;
    for (std::string thePath :
        {std::string(DefaultSoundFontPath()), std::string("/usr/share/sounds/sf2/FluidR3_GM.sf2")})
        if (std::filesystem::is_regular_file(thePath)
            && std::find(theSoundFonts.begin(), theSoundFonts.end(), thePath)
                == theSoundFonts.end())
            theSoundFonts.push_back(thePath);
    if (theSoundFonts.empty())
        GTEST_SKIP() << "no General MIDI SoundFont on this system";
    for (const std::string &theSoundFont : theSoundFonts)
        ExpectTheSameMusicWithOnlyThePlayedPresets(theSoundFont);
}

void ExpectTheSameMusicWithOnlyThePlayedPresets(const std::string &aSoundFont)
{
    std::vector<float> theSounds[2];
    for (bool theOnlyPlayed : {false, true}) {
        AudioOptions theOptions {AudioOutputPulled, aSoundFont.c_str()};
        theOptions.itsLoadsOnlyPlayedPresets = theOnlyPlayed;
        auto thePlayer = std::make_unique<AudioPlayer>(theOptions);
        thePlayer->waitUntilReady();
        ASSERT_TRUE(thePlayer->hasMusicPlayer());
        PullSeconds(*thePlayer, 0.6);  // the prestart file, as at launch
        // Twice: the second time after the first has ended and been let go.
        PlaySound(u"MazeSolved.mid");
        theSounds[theOnlyPlayed] = PullSeconds(*thePlayer, 5.0);
        PlaySound(u"MazeSolved.mid");
        std::vector<float> theAgain = PullSeconds(*thePlayer, 2.5);
        theSounds[theOnlyPlayed].insert(
            theSounds[theOnlyPlayed].end(), theAgain.begin(), theAgain.end());
        thePlayer.reset();
    }
    ASSERT_GT(Rms(theSounds[1]), 0.01) << aSoundFont;
    ASSERT_EQ(theSounds[0].size(), theSounds[1].size());
    size_t theDifferent = 0;
    for (size_t i = 0; i < theSounds[0].size(); i++)
        theDifferent += theSounds[0][i] != theSounds[1][i];
    EXPECT_EQ(theDifferent, 0u) << aSoundFont;
}

// Counts the reads of one file, as the kernel reports them: FluidSynth
// reads a preset's samples from the SoundFont file when it first needs them.
class FileReads {
public:
    explicit FileReads(const std::filesystem::path &aPath)
        : itsWatch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (itsWatch >= 0)
            inotify_add_watch(itsWatch, aPath.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~FileReads()
    {
        if (itsWatch >= 0)
            close(itsWatch);
    }
    FileReads(const FileReads &) = delete;
    FileReads &operator=(const FileReads &) = delete;

    bool isWatching() const { return itsWatch >= 0; }
    // The opens and reads since the last call.
    int take()
    {
        int theCount = 0;
        alignas(inotify_event) char theBuffer[4096];
        ssize_t theLength;
        while ((theLength = read(itsWatch, theBuffer, sizeof theBuffer)) > 0)
            for (char *theAt = theBuffer; theAt < theBuffer + theLength;) {
                const auto *theEvent = reinterpret_cast<const inotify_event *>(theAt);
                theCount += (theEvent->mask & (IN_OPEN | IN_ACCESS)) != 0;
                theAt += sizeof(inotify_event) + theEvent->len;
            }
        return theCount;
    }

private:
    int itsWatch;
};

// A player whose loader waits reads nothing of the SoundFont, and one that
// never started goes away without starting; once started, it reads.
TEST(DeferredLoading, TheSoundFontIsReadOnlyOnceTheLoaderStarts)
{
    TestApplication();
    if (!std::filesystem::is_regular_file(DefaultSoundFontPath()))
        GTEST_SKIP() << "no General MIDI SoundFont on this system";
    SoundResources theResources;
    const std::filesystem::path theFont = theResources.root() / "Font.sf2";
    std::filesystem::copy_file(DefaultSoundFontPath(), theFont);
    for (bool theStarts : {false, true}) {
        FileReads theReads(theFont);
        ASSERT_TRUE(theReads.isWatching());
        AudioOptions theOptions {AudioOutputPulled, theFont.c_str()};
        theOptions.itsLoadsAtOnce = false;
        auto thePlayer = std::make_unique<AudioPlayer>(theOptions);
        PlaySound(u"MazeSolved.mid");
        QCoreApplication::processEvents();
        EXPECT_EQ(thePlayer->state(), AudioState::Loading);
        if (theStarts)
            thePlayer->startLoading();
        thePlayer.reset();  // joins a loader that runs
        EXPECT_EQ(theReads.take() > 0, theStarts) << (theStarts ? "started" : "never started");
    }
}

// The game's sound set up on a copy of the system's SoundFont whose reads are
// counted, the prestart file played as at launch.
class WatchedSoundFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        if (!std::filesystem::is_regular_file(DefaultSoundFontPath()))
            GTEST_SKIP() << "no General MIDI SoundFont on this system";
        itsFont = itsResources.root() / "Font.sf2";
        std::filesystem::copy_file(DefaultSoundFontPath(), itsFont);
        // Notes on the drum channel and on channel 5, with no program change.
        itsResources.write("NoPrograms.mid",
            MidiFile(std::string(
                "\x00\x99\x24\x64\x00\x94\x3C\x64\x83\x60\x89\x24\x40\x00\x84\x3C\x40", 17)));
        itsReads = std::make_unique<FileReads>(itsFont);
        ASSERT_TRUE(itsReads->isWatching());
        itsPlayer =
            std::make_unique<AudioPlayer>(AudioOptions {AudioOutputPulled, itsFont.c_str()});
        itsPlayer->waitUntilReady();
        ASSERT_TRUE(itsPlayer->hasMusicPlayer());
        PullSeconds(*itsPlayer, 0.6);
        // The SoundFont is read at set-up, and the watch sees it.
        ASSERT_GT(itsReads->take(), 0);
    }
    void TearDown() override { itsPlayer.reset(); }

    SoundResources itsResources;
    std::filesystem::path itsFont;
    std::unique_ptr<FileReads> itsReads;
    std::unique_ptr<AudioPlayer> itsPlayer;
};

// The samples of every preset the game plays are in memory before its first
// MIDI file plays, so that the device's thread never waits on the disk.
TEST_F(WatchedSoundFont, TheGamesPresetsAreReadBeforeTheFirstMidiPlays)
{
    PlaySound(u"MazeSolved.mid");
    std::vector<float> theSound = PullSeconds(*itsPlayer, 3.0);
    EXPECT_GT(Rms(theSound), 0.01);
    EXPECT_EQ(itsReads->take(), 0) << "the SoundFont was read while the music played";
}

// When a file ends, and when the next starts, the channels keep the presets
// they had, and those that no file set up keep none: a reset of the synth
// would select the default ones (a piano everywhere, a drum kit on the drum
// channel) and read their samples, which nothing plays.
TEST_F(WatchedSoundFont, AfterAFileEndsTheChannelsKeepTheirPresets)
{
    PlaySound(u"MazeSolved.mid");
    // To its end, and the player's: it waits for its last voice to go, which
    // rings on for seconds below -100 dBFS, then two seconds more for the
    // reverb, before it calls the file done. Pulled, that takes no time.
    double theQuietSeconds = 0;
    for (double theSeconds = 0; theQuietSeconds < 20 && theSeconds < 120; theSeconds += 0.5)
        theQuietSeconds = IsSilent(PullSeconds(*itsPlayer, 0.5)) ? theQuietSeconds + 0.5 : 0;
    ASSERT_GE(theQuietSeconds, 20);
    PlaySound(u"NoPrograms.mid");
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)))
        << "a channel fell back to a default preset";
    PlaySound(u"MazeSolved.mid");
    EXPECT_GT(Rms(PullSeconds(*itsPlayer, 3.0)), 0.01);
    EXPECT_EQ(itsReads->take(), 0) << "the SoundFont was read after the set-up";
}

}  // namespace
