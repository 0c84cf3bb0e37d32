// SPDX-License-Identifier: GPL-3.0-or-later
// The game's two MIDI files: well-formed standard MIDI files, the prestart
// one without a single note, the flourish short, and both exactly what
// tools/make-sounds.py makes.
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

// Parses the MIDI files byte by byte and judges them by the result. Summarize checks the header,
// then walks the tracks with a single read position, using BigEndian for fixed-size numbers and a
// local lambda for variable-length ones. It returns early at the first breach, which leaves
// itsIsWellFormed false while the note count may already be partly filled, so that flag has to be
// checked before the other fields mean anything. The last test feeds the parser damaged input to
// show that it can say no.
struct MidiSummary {
    bool itsIsWellFormed = false;
    int itsNoteOns = 0;
    double itsSeconds = 0;  // to the last track's end, at the file's tempo
};

uint32_t BigEndian(const std::string &aBytes, size_t anAt, int aLength)
{
    uint32_t theValue = 0;
    for (int i = 0; i < aLength; i++)
        theValue = (theValue << 8) | uint8_t(aBytes[anAt + size_t(i)]);
    return theValue;
}

// Walks every chunk and event; any overrun or missing end of track makes the
// file ill-formed. One tempo for the whole file is all ours use.
MidiSummary Summarize(const std::string &aBytes)
{
    MidiSummary theSummary;
    // The size is tested first because the reads up to byte 13 rely on it: 4 bytes of tag, 4 of
    // length and 6 of body.
    if (aBytes.size() < 14 || aBytes.compare(0, 4, "MThd") != 0 || BigEndian(aBytes, 4, 4) != 6)
        return theSummary;
    uint32_t theTracks = BigEndian(aBytes, 10, 2), theDivision = BigEndian(aBytes, 12, 2);
    double theSecondsPerQuarter = 0.5;
    size_t theAt = 14;
    uint32_t theLongestTicks = 0;
    for (uint32_t t = 0; t < theTracks; t++) {
        if (theAt + 8 > aBytes.size() || aBytes.compare(theAt, 4, "MTrk") != 0)
            return theSummary;
        size_t theEnd = theAt + 8 + BigEndian(aBytes, theAt + 4, 4);
        if (theEnd > aBytes.size())
            return theSummary;
        theAt += 8;
        uint32_t theTicks = 0;
        uint8_t theStatus = 0;
        bool theTrackEnded = false;
        // Reads a variable-length number, 7 bits a byte with the high bit meaning that more
        // follow: 0x81 0x48 gives 1 * 128 + 72 = 200. It advances theAt, and fails if the track
        // ends first or a fourth byte still asks for more.
        auto theVariable = [&](uint32_t *aValue) {
            *aValue = 0;
            for (int i = 0; i < 4 && theAt < theEnd; i++) {
                uint8_t theByte = uint8_t(aBytes[theAt++]);
                *aValue = (*aValue << 7) | (theByte & 0x7F);
                if (!(theByte & 0x80))
                    return true;
            }
            return false;
        };
        while (theAt < theEnd && !theTrackEnded) {
            uint32_t theDelta, theLength;
            if (!theVariable(&theDelta) || theAt >= theEnd)
                return theSummary;
            theTicks += theDelta;
            uint8_t theByte = uint8_t(aBytes[theAt]);
            if (theByte == 0xFF) {
                // If 0xFF is the track's last byte, this index is at most the string's size, where
                // std::string yields a null character. theAt then passes theEnd and theVariable
                // refuses.
                uint8_t theType = uint8_t(aBytes[theAt + 1]);
                theAt += 2;
                if (!theVariable(&theLength) || theAt + theLength > theEnd)
                    return theSummary;
                if (theType == 0x51 && theLength == 3)
                    theSecondsPerQuarter = BigEndian(aBytes, theAt, 3) / 1e6;
                theTrackEnded = theType == 0x2F;
                theAt += theLength;
            } else if (theByte == 0xF0 || theByte == 0xF7) {
                theAt++;
                if (!theVariable(&theLength) || theAt + theLength > theEnd)
                    return theSummary;
                theAt += theLength;
            } else {
                // A byte without the high bit is already data and reuses the previous status, so
                // theAt stays where it is.
                if (theByte & 0x80) {
                    theStatus = theByte;
                    theAt++;
                } else if (theStatus == 0) {
                    return theSummary;
                }
                size_t theDataBytes =
                    (theStatus & 0xF0) == 0xC0 || (theStatus & 0xF0) == 0xD0 ? 1 : 2;
                if (theAt + theDataBytes > theEnd)
                    return theSummary;
                // A note-on with velocity 0 is a note-off by MIDI convention and is not counted.
                if ((theStatus & 0xF0) == 0x90 && aBytes[theAt + 1] != 0)
                    theSummary.itsNoteOns++;
                theAt += theDataBytes;
            }
        }
        // Both tests are needed: the first catches a track that runs out without its end event,
        // the second bytes left over after that event.
        if (!theTrackEnded || theAt != theEnd)
            return theSummary;
        // Tracks sound together, so the longest one sets the duration, not their sum. With a
        // division of 480 and 0.5 s a quarter, 960 ticks last 1 s.
        theLongestTicks = std::max(theLongestTicks, theTicks);
    }
    theSummary.itsIsWellFormed = theAt == aBytes.size();
    theSummary.itsSeconds = theLongestTicks * theSecondsPerQuarter / theDivision;
    return theSummary;
}

TEST(SoundFiles, PrestartFileIsAWellFormedFileWithoutNotes)
{
    SoundResources theResources;
    MidiSummary theSummary = Summarize(theResources.read("SilenceToPrestartMIDI.mid"));
    // A missing file reads as an empty string and also has no notes, so this check gives the next
    // one its meaning.
    EXPECT_TRUE(theSummary.itsIsWellFormed);
    EXPECT_EQ(theSummary.itsNoteOns, 0);
}

TEST(SoundFiles, MazeSolvedIsAShortWellFormedFlourish)
{
    SoundResources theResources;
    MidiSummary theSummary = Summarize(theResources.read("MazeSolved.mid"));
    EXPECT_TRUE(theSummary.itsIsWellFormed);
    EXPECT_GE(theSummary.itsNoteOns, 5);
    EXPECT_GE(theSummary.itsSeconds, 1.0);
    EXPECT_LE(theSummary.itsSeconds, 2.0);
}

TEST(SoundFiles, AreWhatTheGeneratorMakes)
{
    SoundResources theResources;
    std::filesystem::path theOut = theResources.root() / "generated";
    std::string theCommand =
        std::string("/usr/bin/python3 '") + KESMOR_MAKE_SOUNDS + "' '" + theOut.string() + "'";
    ASSERT_EQ(std::system(theCommand.c_str()), 0);
    for (const char *theName : {"SilenceToPrestartMIDI.mid", "MazeSolved.mid"}) {
        std::ifstream theFile(theOut / theName, std::ios::binary);
        std::string theMade((std::istreambuf_iterator<char>(theFile)), {});
        EXPECT_EQ(theMade, theResources.read(theName)) << theName;
    }
}

TEST(SoundFiles, SummaryRejectsBrokenFiles)
{
    SoundResources theResources;
    std::string theGood = theResources.read("MazeSolved.mid");
    ASSERT_TRUE(Summarize(theGood).itsIsWellFormed);
    EXPECT_FALSE(Summarize(theGood.substr(0, theGood.size() - 1)).itsIsWellFormed);
    // The extra byte lies after the last track, so only the final comparison with the file's size
    // can catch it.
    EXPECT_FALSE(Summarize(theGood + "x").itsIsWellFormed);
    EXPECT_FALSE(Summarize("This is not music.").itsIsWellFormed);
}

}  // namespace
