// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer called directly, and the sound player with its samples pulled by
// the test: what plays, what stays silent, what the keeper holds, what the
// switch and the suffix rule do.
#include "ErrorRecorder.h"
#include "FifoReaders.h"
#include "SoundKeeper.h"
#include "SoundTestSupport.h"
#include "TarvexSound.h"
#include "TarvexSoundFont.h"

#include <gtest/gtest.h>

namespace {

// WrongSuffix compares the alert's message with this text character by character, so a change of
// wording in the player must be made here too.
const std::u16string kUnsupported = u"The Tarvex apps support only .mid and .wav files";

// The null first argument leaves only the two voices to be mixed. The block of 120 frames is
// longer than either voice, so one call covers the overlap, the longer voice alone and the silence
// after both.
TEST(MixAudio, SumsVoicesFromWhereTheyStandAndClips)
{
    MixerVoice theLong, theShort;
    theLong.itsSamples.assign(2 * 100, 0.5f);
    theShort.itsSamples.assign(2 * 50, 0.75f);
    // 10 of its 50 frames count as played, so the mix must take it up at frame 10 and find 40
    // left: frames 0 to 39 of the output hold both voices, frames 40 to 99 only the long one.
    theShort.itsPlayedFrames = 10;
    MixerVoice *theVoices[] = {&theLong, &theShort};

    // Filled with a value that no mix can give, so a frame the mixer failed to write would show,
    // above all in the 20 frames past the end of the long voice.
    std::vector<float> theOut(2 * 120, 9.0f);
    MixAudio(nullptr, theVoices, 2, theOut.data(), 120);

    EXPECT_EQ(theOut[0], 1.0f);  // 1.25 clipped
    EXPECT_EQ(theOut[2 * 39 + 1], 1.0f);
    EXPECT_EQ(theOut[2 * 40], 0.5f);  // the short voice had 40 frames left
    EXPECT_EQ(theOut[2 * 99 + 1], 0.5f);
    EXPECT_EQ(theOut[2 * 100], 0.0f);
    EXPECT_EQ(theOut.back(), 0.0f);
    EXPECT_TRUE(theLong.HasEnded());
    EXPECT_TRUE(theShort.HasEnded());

    // Mixing voices that have ended must still overwrite the whole block with silence, and must
    // not move their position past their last frame.
    MixAudio(nullptr, theVoices, 2, theOut.data(), 120);
    EXPECT_EQ(Peak(theOut), 0.0f);
    EXPECT_EQ(theLong.itsPlayedFrames, 100u);
}

TEST(DecodeWavFile, ConvertsToStereoAtTheMixerRate)
{
    SoundResources theResources;
    // Half the usual rate and one channel, so the decoder has to both resample and double the
    // channel. The second of sound must then come to kMixerSampleRate frames, give or take 2 for
    // the resampling.
    ASSERT_TRUE(theResources.writeSine("Low.wav", 441, 1.0, 22050, 1, 0.5));
    MixerVoice theVoice;
    ASSERT_TRUE(DecodeWavFile((theResources.sounds() / "Low.wav").c_str(), &theVoice));
    EXPECT_NEAR(double(theVoice.FrameCount()), kMixerSampleRate, 2);
    for (size_t i = 0; i < theVoice.FrameCount(); i += 997)
        EXPECT_EQ(theVoice.itsSamples[2 * i], theVoice.itsSamples[2 * i + 1]);
    // The window leaves out a tenth of a second at either end, so the edges of the resampled tone
    // do not weigh on its measured level.
    EXPECT_NEAR(ToneAmplitude(theVoice.itsSamples, 441, 0.1, 0.9), 0.5, 0.01);

    theResources.write("Noise.wav", "RIFF....WAVEjunk");
    // theVoice still holds the tone decoded above, so finding it empty afterwards shows that a
    // failed decoding clears the voice and does not leave the former samples to be played.
    EXPECT_FALSE(DecodeWavFile((theResources.sounds() / "Noise.wav").c_str(), &theVoice));
    EXPECT_TRUE(theVoice.itsSamples.empty());
}

// Runs the player without a device: time passes only as PullSeconds asks for samples, so levels
// and onsets do not hang on the machine's speed. Each test starts the player itself, because some
// must first write files or choose another SoundFont.
class PulledAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetSoundEffectsSwitch(true);
        ASSERT_TRUE(itsResources.writeSine("Tone440.wav", 440, 0.5, 44100, 1, 0.25));
        // Differs from the other tone in rate and channel count as well as pitch, so playing both
        // takes mono and stereo files at two rates through the decoder.
        ASSERT_TRUE(itsResources.writeSine("Tone660.wav", 660, 0.5, 22050, 2, 0.25));
    }
    void TearDown() override
    {
        itsPlayer.reset();
        // The switch outlives the player, so a test that turned it off would otherwise silence
        // whatever runs after it.
        SetSoundEffectsSwitch(true);
    }
    void StartAudio(const char *aSoundFont = AudioOptions {}.itsSoundFontPath)
    {
        // The new player is built before the assignment destroys an old one. A test that starts a
        // second player therefore resets itsPlayer first, so that two never live at once.
        itsPlayer = std::make_unique<AudioPlayer>(AudioOptions {AudioOutputPulled, aSoundFont});
        // Returns once loading is over, whether or not it gave a music player, so hasMusicPlayer()
        // has its final answer and the first pulled sample already belongs to what is played next.
        itsPlayer->waitUntilReady();
    }
    // A fresh start of "MazeSolved.mid": what any other rendering is compared with.
    std::vector<float> Reference(double aSeconds)
    {
        PlaySound(u"MazeSolved.mid");
        return PullSeconds(*itsPlayer, aSeconds);
    }

    SoundResources itsResources;
    ErrorRecorder itsErrors;
    std::unique_ptr<AudioPlayer> itsPlayer;
};

TEST_F(PulledAudio, MazeSolvedIsAudibleAtOnceAndOverInAboutTwoSeconds)
{
    StartAudio();
    ASSERT_TRUE(itsPlayer->hasMusicPlayer());
    std::vector<float> theSound = Reference(3.0);

    double theLoudness = Rms(theSound, 0, 2.0);
    EXPECT_GT(theLoudness, 0.02);
    // MixAudio clips at 1.0, so a peak that stays below it means that no sample reached the limit.
    EXPECT_LT(Peak(theSound), 1.0f);  // never clipped
    EXPECT_LT(FirstFrameAbove(theSound, 0.01f), FrameAt(0.03));
    EXPECT_GT(Rms(theSound, 1.0, 1.5), theLoudness / 10);  // rings on through its chord
    // A fortieth of the loudness is about 32 dB down. The limit is relative, as is the tenth (20
    // dB) above, so both hold for SoundFonts of differing level.
    EXPECT_LT(Rms(theSound, 2.4, 3.0), theLoudness / 40);  // and is over
    EXPECT_TRUE(itsErrors.errors().empty());
}

TEST_F(PulledAudio, PrestartFileSoundsNothing)
{
    StartAudio();
    PlaySound(u"SilenceToPrestartMIDI.mid");
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.5)));
    EXPECT_TRUE(itsErrors.errors().empty());
}

// The length goes with the bytes because MIDI data holds zeros, at the first of which a plain C
// string would end.
struct UnplayableCase {
    const char *itsName;
    const char *itsBytes;  // null: no such file
    size_t itsLength;
};

class UnplayableMidi : public PulledAudio, public ::testing::WithParamInterface<UnplayableCase> { };

// The file is written before the player starts, and the missing one not at all. A file that cannot
// be played is no error for the user: silence, and no alert recorded.
TEST_P(UnplayableMidi, PlaysNothingAndSaysNothing)
{
    const UnplayableCase &theCase = GetParam();
    std::string theFileName = std::string(theCase.itsName) + ".mid";
    if (theCase.itsBytes != nullptr)
        itsResources.write(theFileName, std::string(theCase.itsBytes, theCase.itsLength));
    StartAudio();

    PlaySound(QString::fromStdString(theFileName).toStdU16String().c_str());
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 2.0)));
    EXPECT_TRUE(itsErrors.errors().empty());
}

// A header that promises a track the file does not hold, and one whose track
// runs past the end of the file.
const char kNoTrack[] = "MThd\0\0\0\6\0\0\0\1\1\xe0";
// The track's length field, 00 00 01 00, promises 256 bytes, but only 4 follow: a delta time of 0
// and a note-on. A reader that trusted the field would run past the end.
const char kShortTrack[] = "MThd\0\0\0\6\0\0\0\1\1\xe0MTrk\0\0\1\0\0\x90\x3c\x64";

// sizeof less 1 drops the literal's closing null but keeps the zeros inside: 14 bytes for NoTrack,
// 26 for ShortTrack. The names serve both as file names and as test names, so they must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Files, UnplayableMidi,
    ::testing::Values(UnplayableCase {"Missing", nullptr, 0}, UnplayableCase {"Empty", "", 0},
        UnplayableCase {"Text", "This is not music.", 18},
        UnplayableCase {"NoTrack", kNoTrack, sizeof kNoTrack - 1},
        UnplayableCase {"ShortTrack", kShortTrack, sizeof kShortTrack - 1}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

TEST_F(PulledAudio, AnUnplayableFileStillStopsTheSoundBefore)
{
    StartAudio();
    std::vector<float> theWhole = Reference(2.0);
    itsResources.write("Text.mid", "This is not music.");

    PlaySound(u"MazeSolved.mid");
    PullSeconds(*itsPlayer, 0.4);
    PlaySound(u"Text.mid");
    std::vector<float> theRest = PullSeconds(*itsPlayer, 1.6);

    // The rest begins 0.4 s into the piece, so its stretch from 0.6 to 1.6 s lies where the whole
    // has 1.0 to 2.0 s. The 0.6 s before it let the stopped notes die away.
    EXPECT_LT(Rms(theRest, 0.6, 1.6), Rms(theWhole, 1.0, 2.0) / 5);
    EXPECT_TRUE(itsErrors.errors().empty());
}

TEST_F(PulledAudio, PlayingAgainRestartsFromTheBeginning)
{
    StartAudio();
    std::vector<float> theWhole = Reference(2.5);
    PlaySound(u"MazeSolved.mid");
    // Stops short of the end, so the second start comes while the first still rings.
    PullSeconds(*itsPlayer, 0.7);
    PlaySound(u"MazeSolved.mid");
    std::vector<float> theAgain = PullSeconds(*itsPlayer, 2.5);

    // Heard from its beginning: after the tail of the first has died away, as
    // loud at each stage as the first time, and over as late after the restart.
    for (double theStart : {0.5, 1.0, 1.5})
        EXPECT_NEAR(Rms(theAgain, theStart, theStart + 0.5),
            Rms(theWhole, theStart, theStart + 0.5), 0.2 * Rms(theWhole, theStart, theStart + 0.5))
            << "from " << theStart << " s";
    EXPECT_LT(FirstFrameAbove(theAgain, 0.01f), FrameAt(0.03));
}

TEST_F(PulledAudio, MidiPlayedWhileTheSoundFontLoadsIsNotCutOrLate)
{
    StartAudio();
    std::vector<float> theWhole = Reference(2.5);
    // Reset here, not by the assignment below, so the old player is gone before the next one is
    // made.
    itsPlayer.reset();

    itsPlayer = std::make_unique<AudioPlayer>(AudioOptions {AudioOutputPulled});
    PlaySound(u"MazeSolved.mid");  // most likely before the SoundFont is in
    itsPlayer->waitUntilReady();
    std::vector<float> theFirst = PullSeconds(*itsPlayer, 2.5);

    // The onset can be compared to the exact frame because nothing is pulled until loading is
    // done: however long that takes, it cannot shift the music within the samples.
    EXPECT_EQ(FirstFrameAbove(theFirst, 0.01f), FirstFrameAbove(theWhole, 0.01f));
    EXPECT_NEAR(Rms(theFirst), Rms(theWhole), 0.05 * Rms(theWhole));
}

// The launch makes its window before the loader starts: what is played
// meanwhile waits, then plays whole, the MIDI file from its beginning.
TEST_F(PulledAudio, SoundsPlayedBeforeTheLoaderStartsPlayWholeOnceItIsDone)
{
    StartAudio();
    std::vector<float> theWhole = Reference(2.5);
    itsPlayer.reset();

    AudioOptions theOptions {AudioOutputPulled};
    // The loader now waits for startLoading(), so the sound is sure to be asked for first; in the
    // test before, that is only likely.
    theOptions.itsLoadsAtOnce = false;
    for (const char16_t *theSound : {u"MazeSolved.mid", u"Tone440.wav"}) {
        itsPlayer = std::make_unique<AudioPlayer>(theOptions);
        PlaySound(theSound);
        QCoreApplication::processEvents();
        // Running the event loop must not start the loading by itself.
        EXPECT_EQ(itsPlayer->state(), AudioState::Loading);
        EXPECT_FALSE(itsPlayer->hasMusicPlayer());  // nothing loaded yet
        itsPlayer->startLoading();
        itsPlayer->waitUntilReady();
        std::vector<float> theSamples = PullSeconds(*itsPlayer, 2.5);
        // Made a string first, since comparing the two pointers would compare addresses and not
        // the names.
        if (std::u16string(theSound) == u"Tone440.wav") {
            EXPECT_NEAR(ToneAmplitude(theSamples, 440, 0.05, 0.45), 0.25, 0.02);
            EXPECT_TRUE(
                ProcessEventsUntil([this] { return itsPlayer->keeper()->soundCount() == 0; }, 2.0));
        } else {
            EXPECT_EQ(FirstFrameAbove(theSamples, 0.01f), FirstFrameAbove(theWhole, 0.01f));
            EXPECT_NEAR(Rms(theSamples), Rms(theWhole), 0.05 * Rms(theWhole));
        }
        itsPlayer.reset();
    }
}

TEST_F(PulledAudio, WithoutASoundFontMidiIsSkippedButWavPlays)
{
    // The wait in StartAudio must end even though no SoundFont can be loaded, and a music file is
    // then passed over without an alert.
    StartAudio("/nonexistent/NoSuchFont.sf2");
    EXPECT_FALSE(itsPlayer->hasMusicPlayer());
    PlaySound(u"MazeSolved.mid");
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
    PlaySound(u"Tone440.wav");
    EXPECT_NEAR(ToneAmplitude(PullSeconds(*itsPlayer, 0.5), 440, 0.05, 0.45), 0.25, 0.02);
    EXPECT_TRUE(itsErrors.errors().empty());
}

// A SoundFont that is there but cannot be read: the libraries keep quiet, the
// player says so in one line, and the sound effects play on without music.
TEST_F(PulledAudio, ADamagedSoundFontIsSaidInOneLineAndWavsStillPlay)
{
    // Stays empty on a machine without a default SoundFont. The first case then falls back on a
    // bare header, and the second becomes an empty file, so the test runs either way.
    std::string theSystemsFont;
    if (std::ifstream theFile {DefaultSoundFontPath(), std::ios::binary})
        theSystemsFont.assign(std::istreambuf_iterator<char>(theFile), {});
    // Computed, not random, so each run tries the same bytes and a failure can be repeated.
    std::string theGarbage(5000, '\0');
    for (size_t i = 0; i < theGarbage.size(); i++)
        theGarbage[i] = char((i * 2654435761u) >> 13);
    // The size field is little-endian, 0x0FFFFFF4, so the header claims some 268 million bytes of
    // which at most a few follow.
    const std::string theHeader("RIFF\xF4\xFF\xFF\x0Fsfbk", 12);
    const struct {
        const char *itsName;
        std::string itsBytes;
    } theCases[] = {
        {"cut short",
            theSystemsFont.empty() ? theHeader + "LIST" : theSystemsFont.substr(0, 100000)},
        {"cut before its presets",
            theSystemsFont.substr(
                0, theSystemsFont.size() - std::min<size_t>(theSystemsFont.size(), 64))},
        {"garbage", theGarbage},
        {"empty", ""},
        {"header only", theHeader},
        {"a sound, not a SoundFont", itsResources.read("Tone440.wav")},
    };
    for (const auto &theCase : theCases) {
        SCOPED_TRACE(theCase.itsName);
        // The system's sounds folder, as the SoundFont search sees it.
        const std::filesystem::path theSystem = itsResources.root() / "system-sounds";
        std::filesystem::create_directories(theSystem / "sf2");
        // Opening the stream truncates the file, so each case replaces the one before under the
        // same name.
        std::ofstream(theSystem / "sf2/default-GM.sf2", std::ios::binary) << theCase.itsBytes;
        const std::string theFont = FindSoundFontIn(theSystem.string());
        // The search must settle on the file whatever it holds; that it cannot be read comes out
        // only when the player loads it.
        ASSERT_EQ(theFont, (theSystem / "sf2/default-GM.sf2").string());
        {
            // Lives only while the player starts. StartAudio waits for the loader, so the notice
            // has been written by the time the lines are read, and any line from a library would
            // make the list differ.
            StandardErrorCapture theStandardError;
            StartAudio(theFont.c_str());
            EXPECT_EQ(theStandardError.lines(),
                std::vector<std::string> {std::string(program_invocation_short_name)
                    + ": cannot read the SoundFont " + theFont + "; playing without music"});
        }
        EXPECT_FALSE(itsPlayer->hasMusicPlayer());
        PlaySound(u"MazeSolved.mid");
        EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
        PlaySound(u"Tone440.wav");
        EXPECT_NEAR(ToneAmplitude(PullSeconds(*itsPlayer, 0.5), 440, 0.05, 0.45), 0.25, 0.02);
        itsPlayer.reset();
    }
    EXPECT_TRUE(itsErrors.errors().empty());
}

TEST_F(PulledAudio, TwoWavsOverlapAndTheKeeperLetsThemGoOnceHeard)
{
    StartAudio();
    PlaySound(u"Tone440.wav");
    PlaySound(u"Tone660.wav");
    ASSERT_NE(itsPlayer->keeper(), nullptr);
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 2u);

    std::vector<float> theSound = PullSeconds(*itsPlayer, 1.0);
    // The window of 0.4 s holds 176 whole cycles of 440 Hz and 264 of 660 Hz, so neither tone
    // leaks into the other's measure. Together they peak at 0.5 at most and are not clipped.
    EXPECT_NEAR(ToneAmplitude(theSound, 440, 0.05, 0.45), 0.25, 0.02);
    EXPECT_NEAR(ToneAmplitude(theSound, 660, 0.05, 0.45), 0.25, 0.02);
    EXPECT_LT(Rms(theSound, 0.51, 1.0), 1e-4);

    // Still held until the keeper hears, on this thread, that they ended.
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 2u);
    EXPECT_TRUE(ProcessEventsUntil([this] { return itsPlayer->keeper()->soundCount() == 0; }, 2.0));
    EXPECT_TRUE(itsErrors.errors().empty());
}

TEST_F(PulledAudio, AnUnreadableWavPlaysNothingAndIsNotKept)
{
    StartAudio();
    itsResources.write("Broken.wav", "RIFF\x10\0\0\0WAVEfmt nonsense");
    for (const char16_t *theName : {u"Broken.wav", u"Missing.wav"})
        PlaySound(theName);
    // Checked before any event is handled, so the files were never taken in, rather than taken in
    // and let go later.
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 0u);
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 0.5)));
    EXPECT_TRUE(itsErrors.errors().empty());
}

class SwitchedOff : public PulledAudio, public ::testing::WithParamInterface<const char16_t *> { };

// Only the player is made with the switch on; fixture and test share the one switch, which
// TearDown turns on again.
TEST_P(SwitchedOff, NothingPlaysAndNothingIsSaid)
{
    StartAudio();
    SetSoundEffectsSwitch(false);
    PlaySound(GetParam());
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 0u);
    EXPECT_TRUE(itsErrors.errors().empty());
}

// The picture has a suffix that would bring the alert in WrongSuffix. That none comes here shows
// the switch is asked before the suffix is judged.
INSTANTIATE_TEST_SUITE_P(
    Names, SwitchedOff, ::testing::Values(u"MazeSolved.mid", u"Tone440.wav", u"Picture.png"));

class WrongSuffix : public PulledAudio, public ::testing::WithParamInterface<const char16_t *> { };

TEST_P(WrongSuffix, GetsTheInternalErrorAlertAndPlaysNothing)
{
    // A real, playable file under the upper-case name, so the refusal can only come from the
    // suffix and not from a missing file.
    itsResources.write("MazeSolved.MID", itsResources.read("MazeSolved.mid"));
    StartAudio();
    PlaySound(GetParam());
    std::vector<RecordedError> theErrors = itsErrors.errors();
    ASSERT_EQ(theErrors.size(), 1u);
    EXPECT_EQ(theErrors[0].itsMessage, kUnsupported);
    EXPECT_EQ(theErrors[0].itsTitle, u"Internal Error");
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
}

// The suffix must match in case, stand at the very end and have its dot: a bare "mid" is refused
// like "MazeSolved.mid.bak".
INSTANTIATE_TEST_SUITE_P(Names, WrongSuffix,
    ::testing::Values(
        u"MazeSolved.MID", u"Tone440.WAV", u"MazeSolved.mid.bak", u"Sound.aiff", u"mid", u""));

// Pulled, there is no device to close: however long it is quiet, the state
// stays, and a sound afterwards plays at once.
TEST_F(PulledAudio, ThePulledStateOutlastsQuietAndSound)
{
    StartAudio();
    EXPECT_EQ(itsPlayer->state(), AudioState::Pulled);
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
    // Gives a close that the quiet second might have asked for its chance to come through before
    // the state is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(itsPlayer->state(), AudioState::Pulled);
    PlaySound(u"Tone440.wav");
    EXPECT_NEAR(ToneAmplitude(PullSeconds(*itsPlayer, 0.5), 440, 0.05, 0.45), 0.25, 0.02);
    EXPECT_EQ(itsPlayer->state(), AudioState::Pulled);
}

TEST_F(PulledAudio, AfterShutDownNothingPlaysOrBreaks)
{
    StartAudio();
    itsPlayer.reset();
    // With no player alive, both ways of asking for a sound must simply return, without an alert.
    PlaySound(u"MazeSolved.mid");
    PlaySoundQt(u"MazeSolved.mid");
    PlaySoundQt(u"Tone440.wav");
    // Nor does the next player take up what was asked while there was none.
    StartAudio();
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 0u);
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
    itsPlayer.reset();
    EXPECT_TRUE(itsErrors.errors().empty());
}

// Describes which reader meets the FIFO: the loader, for the SoundFont and the prestart file, or a
// later call of PlaySound.
struct FifoCase {
    const char *itsName;
    const char *itsFifo;  // in the resource folder
    bool itsIsTheSoundFont;  // else a file of Sounds that the body plays
    const char16_t *itsPlayed;  // null: the prestart file that the set-up plays
};

// Names the case in test listings.
void PrintTo(const FifoCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class FifoInPlaceOfASoundFile : public PulledAudio,
                                public ::testing::WithParamInterface<FifoCase> { };

// Nothing plays and nothing is said, as for an unreadable file, and the player
// goes on working.
TEST_P(FifoInPlaceOfASoundFile, IsRefusedAtOnceAndPlaysNothing)
{
    const FifoCase &theCase = GetParam();
    const std::filesystem::path theFifo = itsResources.root() / theCase.itsFifo;
    ASSERT_TRUE(MakeFifo(theFifo));
    // Where the start itself reads the FIFO, the player must be made inside the watched body
    // below. Otherwise it starts here, so the body covers PlaySound alone.
    if (theCase.itsPlayed != nullptr)
        StartAudio();
    // Opening a FIFO to read normally blocks until someone opens it to write, which would hang the
    // loader or the caller of PlaySound for good.
    EXPECT_TRUE(ReturnsWithoutWaitingOnFifos({theFifo}, [&] {
        if (theCase.itsPlayed == nullptr)
            StartAudio(
                theCase.itsIsTheSoundFont ? theFifo.c_str() : AudioOptions {}.itsSoundFontPath);
        else
            PlaySound(theCase.itsPlayed);
    })) << "hung on the FIFO";

    // Only a FIFO in place of the SoundFont costs the music player; one in place of a sound file
    // leaves it loaded.
    EXPECT_EQ(itsPlayer->hasMusicPlayer(), !theCase.itsIsTheSoundFont);
    EXPECT_TRUE(IsSilent(PullSeconds(*itsPlayer, 1.0)));
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 0u);
    EXPECT_TRUE(itsErrors.errors().empty());
    PlaySound(u"Tone440.wav");
    EXPECT_NEAR(ToneAmplitude(PullSeconds(*itsPlayer, 0.5), 440, 0.05, 0.45), 0.25, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Readers, FifoInPlaceOfASoundFile,
    ::testing::Values(FifoCase {"PrestartMidi", "Sounds/SilenceToPrestartMIDI.mid", false, nullptr},
        FifoCase {"Midi", "Sounds/MazeSolved.mid", false, u"MazeSolved.mid"},
        FifoCase {"Wav", "Sounds/Fifo.wav", false, u"Fifo.wav"},
        FifoCase {"SoundFont", "Font.sf2", true, nullptr}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
