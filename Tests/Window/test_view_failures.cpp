// SPDX-License-Identifier: GPL-3.0-or-later
// The view's fatal failures, each in a fresh process: a shader that does not
// compile, also when found on the display-link thread while the main thread
// pauses the animation, and a machine without a usable surface format. Each
// shows exactly one alert with its defined texts, then the program exits
// with status 1.
#include "KesmorGameView.h"
#include "KesmorGraphics.h"
#include "KesmorModelData.h"
#include "KesmorScene.h"
#include "KesmorWindowController.h"
#include "ProcessEvents.h"
#include "TarvexAlertsQt.h"
#include "TarvexFailures.h"
#include "TarvexLanguage.h"
#include "TarvexPixelFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

std::string UTF8(const Char16 *aText)
{
    return aText != nullptr ? QString::fromUtf16(aText).toStdString() : std::string("(null)");
}

// Prints each alert, and whether it shows the texts expected; a second
// alert ends the process with another status.
int gAlertCount = 0;
std::string gExpectedTitle, gExpectedMessage;
void PrintAlert(const Char16 *aMessage, const Char16 *aTitle)
{
    if (++gAlertCount > 1) {
        std::fprintf(stderr, "SECOND ALERT\n");
        std::_Exit(3);
    }
    std::fprintf(stderr, "ALERT [%s] %s\n", UTF8(aTitle).c_str(), UTF8(aMessage).c_str());
    if (UTF8(aTitle) == gExpectedTitle && UTF8(aMessage) == gExpectedMessage)
        std::fprintf(stderr, "AS EXPECTED\n");
}

// A copy of the resource folder with one file replaced.
std::string BrokenResources(const std::string &aFile, const std::string &aContents)
{
    namespace fs = std::filesystem;
    fs::path theCopy = fs::temp_directory_path() / ("kesmor-broken-" + std::to_string(getpid()));
    fs::remove_all(theCopy);
    fs::copy(std::getenv("KESMOR_RESOURCE_DIR"), theCopy, fs::copy_options::recursive);
    std::ofstream(theCopy / aFile, std::ios::trunc) << aContents;
    return theCopy.string();
}

class ViewFailureDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ViewFailureDeathTest, AShaderThatDoesNotCompileShowsOneSetUpAlertAndExits)
{
    EXPECT_EXIT(
        {
            setenv("KESMOR_RESOURCE_DIR",
                BrokenResources("Shaders/Kesmor-Color.fs", "this is not GLSL;\n").c_str(), 1);
            SetErrorPresenter(&PrintAlert);
            KesmorWindowController theController;
            theController.init();
            theController.resetButton(1)->click();  // and keep the loop drawing
            auto theEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < theEnd)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::exit(0);  // reached only if no failure was reported
        },
        ::testing::ExitedWithCode(1), "ALERT \\[OpenGL Setup Error\\] ");
}

// The real, blocking alert: the display-link thread waits in it while the
// main thread pauses the animation, as minimising the window or leaving the
// application does. Standard error must hold the one alert line and nothing
// else (no warning of the toolkit's on the way out).
TEST_F(ViewFailureDeathTest, ADrawingErrorOnTheDisplayLinkThreadEndsCleanlyWhileTheLoopPauses)
{
    EXPECT_EXIT(
        {
            alarm(90);  // a hang ends the child by a signal, which fails the test
            std::string theResources = BrokenResources("Shaders/Kesmor-Color.fs", "");
            std::filesystem::copy_file(
                std::string(std::getenv("KESMOR_RESOURCE_DIR")) + "/Shaders/Kesmor-Color.fs",
                theResources + "/Shaders/Kesmor-Color.fs",
                std::filesystem::copy_options::overwrite_existing);
            setenv("KESMOR_RESOURCE_DIR", theResources.c_str(), 1);
            InstallAlertPresenter();
            KesmorWindowController theController;
            theController.init();
            KesmorGameView *theView = theController.gameView();
            theController.resetButton(1)->click();
            auto theEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (theView->framesDrawn() == 0 && std::chrono::steady_clock::now() < theEnd)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            if (theView->framesDrawn() == 0 || !theView->isAnimationRunning())
                std::exit(2);

            // The next set-up reads a shader that no longer compiles; only the
            // display link draws next.
            std::ofstream(theResources + "/Shaders/Kesmor-Color.fs", std::ios::trunc)
                << "this is not GLSL;\n";
            ModelData *md = nullptr;
            theController.model()->lockModelData(&md);
            theView->lockAndSetContext();
            theView->scene().shutDownGraphics(md);
            theView->unsetAndUnlockContext();
            md->itsRedrawNeeded = true;
            theController.model()->unlockModelData(&md);

            int theAlerts = 0;
            QTimer theAnswer;
            QObject::connect(&theAnswer, &QTimer::timeout, [&] {
                QMessageBox *theAlert =
                    qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (theAlert == nullptr || !theAlert->isVisible())
                    return;
                if (++theAlerts > 1)
                    std::_Exit(3);
                std::fprintf(stderr, "ALERT [%s]\n", theAlert->text().toUtf8().constData());
                theView->pauseAnimation();
                theAlert->button(QMessageBox::Ok)->click();
            });
            theAnswer.start(20);
            ProcessEventsFor(40000);
            std::exit(0);  // reached only if no failure was reported
        },
        ::testing::ExitedWithCode(1), "^ALERT \\[OpenGL Setup Error\\]\n$");
}

TEST_F(ViewFailureDeathTest, NoUsableSurfaceFormatShowsTheTranslatedAlert)
{
    EXPECT_EXIT(
        {
            SetCurrentLanguage(u"fr");
            gExpectedMessage = UTF8(GetLocalizedText(u"Failed to get pixel format"));
            gExpectedTitle = UTF8(GetLocalizedText(u"WindowTitle"));
            if (gExpectedMessage == "Failed to get pixel format" || gExpectedMessage[0] == '<')
                std::exit(2);  // the French dictionary must translate it
            SetErrorPresenter(&PrintAlert);
            RefuseAllPixelFormatsForTesting(true);
            KesmorGameView theView(nullptr);
            std::shared_ptr<TarvexModel> theModel = TarvexModel::Create(KesmorRecordKind());
            KesmorGameView theOtherView(theModel);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "AS EXPECTED");
}

}  // namespace
