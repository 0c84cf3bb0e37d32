// Measures the game window as a player runs it: launch to first drawn frame,
// the whole process's CPU use with a maze at rest and with a size-4 maze
// spinning, and the spinning frame rate. Prints one line per figure.
//
// Usage: window_timing [seconds per phase]   (run under a display, e.g. xvfb-run)
#include "KesmorGameView.h"
#include "KesmorMaze.h"
#include "KesmorSimulation.h"
#include "KesmorWindowController.h"
#include "LaunchClock.h"
#include "TarvexLanguage.h"
#include "TarvexOpenGLSetUp.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Runs the event loop as the game does, idle when there is nothing to do.
void ProcessEventsFor(double aSeconds)
{
    QEventLoop theLoop;
    QTimer::singleShot((int)(aSeconds * 1000), &theLoop, &QEventLoop::quit);
    theLoop.exec();
}

void SetSpin(KesmorWindowController &aController, Vector3 aSpin)
{
    ModelData *md = nullptr;
    aController.model()->lockModelData(&md);
    md->itsAngularVelocity = aSpin;
    SimulationEnd(md);
    aController.model()->unlockModelData(&md);
}

}  // namespace

int main(int argc, char **argv)
{
    double thePhase = argc > 1 ? std::atof(argv[1]) : 10.0;

    PrepareToolkitForOpenGL();
    QApplication theApplication(argc, argv);
    SetCurrentLanguage(u"en");

    KesmorWindowController theController;
    if (!theController.init())
        return 1;
    KesmorGameView *theView = theController.gameView();
    while (theView->framesDrawn() == 0 && SecondsSinceLaunch() < 30)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("launch to first frame      %8.3f s\n", SecondsSinceLaunch());
    std::printf("view size                  %5u x %u px\n", theView->viewSize().itsPixelWidth,
        theView->viewSize().itsPixelHeight);

    theController.resetButton(2)->click();
    SetSpin(theController, {0, 0, 0});
    ProcessEventsFor(0.5);
    double theCPU = ProcessCPUSeconds();
    uint64_t theFrames = theView->framesDrawn();
    ProcessEventsFor(thePhase);
    std::printf("maze at rest: CPU          %8.2f %% of one core over %.0f s (%llu frames)\n",
        100.0 * (ProcessCPUSeconds() - theCPU) / thePhase, thePhase,
        (unsigned long long)(theView->framesDrawn() - theFrames));

    SetSpin(theController, {0.05, 0.08, 0.03});
    ProcessEventsFor(0.5);
    theCPU = ProcessCPUSeconds();
    theFrames = theView->framesDrawn();
    ProcessEventsFor(thePhase);
    double theSpinningFrames = (double)(theView->framesDrawn() - theFrames);
    std::printf("size-4 maze spinning: CPU  %8.2f %% of one core\n",
        100.0 * (ProcessCPUSeconds() - theCPU) / thePhase);
    std::printf(
        "size-4 maze spinning: rate %8.1f frames per second\n", theSpinningFrames / thePhase);
    return 0;
}
