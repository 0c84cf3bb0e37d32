// SPDX-License-Identifier: GPL-3.0-or-later
// The failure reporters: the exact assertion report and exit status, and the
// presenter seam behind ErrorMessage and FatalError.
#include "ChildProcess.h"
#include "ErrorRecorder.h"
#include "TarvexFailures.h"

#include <gtest/gtest.h>

namespace {

// Tests what a failure prints or passes on and how the process ends. Assertion failures run
// through RunInChild, whose result holds the output and exit status, since the call would
// otherwise end the test program. Error messages are read back from an ErrorRecorder, and the
// fatal error runs in a GoogleTest death test.
struct ReportCase {
    const char *itsPath;
    const char *itsPrintedName;
};

class AssertionReport : public ::testing::TestWithParam<ReportCase> { };

TEST_P(AssertionReport, PrintsTheExactReportAndExitsWithOne)
{
    const ReportCase &theCase = GetParam();
    ChildResult theResult = RunInChild(
        [&] { AssertionFailure(theCase.itsPath, 1234, "-[TarvexModel lockModelData:]", "Why"); });

    EXPECT_TRUE(theResult.itsExited);
    EXPECT_EQ(theResult.itsExitStatus, 1);
    EXPECT_EQ(theResult.itsStdout,
        std::string("\n\nTarvex assertion failed\n    File:      ") + theCase.itsPrintedName
            + "\n    Line:      1234\n    Function:  "
              "-[TarvexModel lockModelData:]\n    Reason:    Why\n\n\n");
}

// The printed name is what follows the last slash: a bare name stays whole, and a path ending in a
// slash leaves an empty name.
INSTANTIATE_TEST_SUITE_P(FileNames, AssertionReport,
    ::testing::Values(ReportCase {"/src/Source-Common/KesmorMaze.cpp", "KesmorMaze.cpp"},
        ReportCase {"KesmorMaze.cpp", "KesmorMaze.cpp"}, ReportCase {"some/folder/", ""}));

TEST(AssertionReport, NegativeLineNumbersPrintSigned)
{
    ChildResult theResult = RunInChild([] { AssertionFailure("a/b.c", -7, "F", "R"); });
    // Searches for this one line only, as the parameterised test compares the full report.
    EXPECT_NE(theResult.itsStdout.find("    Line:      -7\n"), std::string::npos);
    EXPECT_EQ(theResult.itsExitStatus, 1);
}

TEST(ErrorMessage, GoesToTheInstalledPresenterUnchanged)
{
    // The recorder must exist before the messages are sent.
    ErrorRecorder theRecorder;
    ErrorMessage(u"Caf\u00e9 message", u"Title");
    ErrorMessage(nullptr, nullptr);

    std::vector<RecordedError> theErrors = theRecorder.errors();
    // Stops here on a wrong count, because the lines below index both entries.
    ASSERT_EQ(theErrors.size(), 2u);
    EXPECT_EQ(theErrors[0].itsMessage, u"Caf\u00e9 message");
    EXPECT_EQ(theErrors[0].itsTitle, u"Title");
    // Null must arrive as null, not turned into an empty string.
    EXPECT_TRUE(theErrors[1].itsMessageWasNull);
    EXPECT_TRUE(theErrors[1].itsTitleWasNull);
}

TEST(FatalError, ReportsThenExitsWithOne)
{
    // The pattern is matched against standard error and is not anchored, so other output around it
    // is accepted.
    EXPECT_EXIT(FatalError(u"Broken", u"OpenGL Setup Error"), ::testing::ExitedWithCode(1),
        "OpenGL Setup Error\nBroken");
}

}  // namespace
