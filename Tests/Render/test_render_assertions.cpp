// SPDX-License-Identifier: GPL-3.0-or-later
// A maze of size 1 reaching the maze's drawing stops the program. Each case
// runs in a child that makes its own context, so this process makes none.
#include "ChildProcess.h"
#include "HeadlessGL.h"

#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include <gtest/gtest.h>

#include <memory>

namespace {

// Six child runs cover three drawing functions at sizes 1 and 0, and the parent judges each by
// exit status and stdout: status 1 with the assertion's report for size 1, status 0 and no output
// for size 0.
TEST(MazeDrawing, SizeOneIsAnAssertionAndSizeZeroDrawsNothing)
{
    struct {
        void (*itsDraw)(const DrawnState *, GraphicsDataGL *);
        const char *itsFunction;
    } const theCases[] = {
        {DrawTracks, "DrawTracks"}, {DrawSlider, "DrawSlider"}, {DrawGoal, "DrawGoal"}};
    for (const auto &c : theCases) {
        for (unsigned int n : {1u, 0u}) {
            ChildResult theResult = RunInChild([&] {
                // Statuses 3, 4 and 5 differ from the assertion's 1, so a failed setup or a GL
                // error can't pass for the expected stop.
                if (!HeadlessGL::MakeCurrent())
                    _exit(3);
                std::unique_ptr<ModelData> md(new ModelData);
                SetUpModelData(md.get());
                auto gl = std::make_unique<GraphicsDataGL>();
                if (SetUpGraphicsAsNeeded(md.get(), gl.get()) != nullptr)
                    _exit(4);
                // Set after the graphics setup, which therefore runs with the size SetUpModelData
                // left.
                md->itsMazeSize = n;
                c.itsDraw(md.get(), gl.get());
                // With n = 1 this is reached only if the drawing returned, and either status then
                // fails the check for 1.
                _exit(glGetError() == GL_NO_ERROR ? 0 : 5);
            });
            ASSERT_TRUE(theResult.itsExited);
            if (n == 1) {
                EXPECT_EQ(theResult.itsExitStatus, 1);
                EXPECT_TRUE(IsAssertionReport(theResult.itsStdout, "KesmorMazeDrawing.cpp",
                    c.itsFunction, "Maze size must be at least 2"))
                    << theResult.itsStdout;
            } else {
                EXPECT_EQ(theResult.itsExitStatus, 0) << c.itsFunction;
                EXPECT_EQ(theResult.itsStdout, "");
            }
        }
    }
}

}  // namespace
