// SPDX-License-Identifier: GPL-3.0-or-later
// A fatal error or a failed assertion ends the program with status 1 also
// while the sound player runs: nothing left of it at exit may stop the
// process on its own way out.
#include "ChildProcess.h"
#include "TarvexAudio.h"
#include "TarvexFailures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

namespace {

enum class Ending { Fatal, Assertion };

struct ExitCase {
    const char *itsName;
    AudioOutput itsOutput;
    bool itsWaitForLoader;  // let the loader finish (unjoined) before the end
    Ending itsEnding;
};

void PrintTo(const ExitCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class ExitWithAudio : public ::testing::TestWithParam<ExitCase> { };

TEST_P(ExitWithAudio, EndsWithStatusOne)
{
    const ExitCase &c = GetParam();
    ChildResult theResult = RunInChild([&c] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Owned as the delegate owns it: still alive when the process ends.
        AudioPlayer thePlayer(AudioOptions {c.itsOutput});
        if (c.itsWaitForLoader)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (c.itsEnding == Ending::Fatal)
            FatalError(u"Couldn't get file contents as NSData in GetPathContents()",
                u"OpenGL Setup Error");
        else
            AssertionFailure(__FILE__, __LINE__, "ResetMaze", "a reason");
    });
    EXPECT_TRUE(theResult.itsExited) << "ended by a signal";
    EXPECT_EQ(theResult.itsExitStatus, 1);
    if (c.itsEnding == Ending::Assertion) {
        EXPECT_TRUE(IsAssertionReport(
            theResult.itsStdout, "test_exit_with_audio.cpp", "ResetMaze", "a reason"))
            << theResult.itsStdout;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitWithAudio,
    ::testing::Values(ExitCase {"FatalWhileLoading", AudioOutputPulled, false, Ending::Fatal},
        ExitCase {"FatalAfterLoading", AudioOutputPulled, true, Ending::Fatal},
        ExitCase {"FatalWithDevice", AudioOutputDevice, true, Ending::Fatal},
        ExitCase {"AssertionAfterLoading", AudioOutputPulled, true, Ending::Assertion},
        ExitCase {"AssertionWithDevice", AudioOutputDevice, true, Ending::Assertion}),
    [](const ::testing::TestParamInfo<ExitCase> &anInfo) { return anInfo.param.itsName; });

}  // namespace
