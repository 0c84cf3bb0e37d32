// SPDX-License-Identifier: GPL-3.0-or-later
// Kesmor's entry point: the command line, the toolkit set up on its display,
// one application delegate, and the event loop, whose result is the exit
// status.
#include "KesmorAppDelegate.h"
#include "KesmorCommandLine.h"
#include "KesmorDisplay.h"
#include "TarvexAlertsQt.h"
#include "TarvexOpenGLSetUp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    // Before the application object, which needs a display: help2man and
    // scripts ask for the help and the version where there is none.
    switch (ReadCommandLine(argc, argv)) {
        case CommandLineOutcome::ExitSuccess:
            return 0;
        case CommandLineOutcome::ExitUsageError:
            return kUsageErrorStatus;
        case CommandLineOutcome::Start:
            break;
    }

    PrepareToolkitForOpenGL();

    // Without a display Qt aborts; the game says why and ends with status 1.
    WatchTheDisplay(argc, argv);
    QApplication theApplication(argc, argv);
    TheDisplayIsOpen();
    QApplication::setWindowIcon(QIcon::fromTheme(KESMOR_APP_ID));
    InstallAlertPresenter();

    KesmorAppDelegate theDelegate;
    return theApplication.exec();
}
