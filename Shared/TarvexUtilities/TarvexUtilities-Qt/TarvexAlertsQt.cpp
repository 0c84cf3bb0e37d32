// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexAlertsQt.h"

#include "ErrorReporter.h"
#include "TarvexFailures.h"
#include "TarvexStringQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void PresentAlert(const Char16 *aMessage, const Char16 *aTitle)
{
    QCoreApplication *theApplication = QCoreApplication::instance();
    if (theApplication == nullptr) {
        // Too early (or too late) for an alert: the message must not be lost.
        WriteErrorMessageToStandardError(aMessage, aTitle);
        return;
    }

    if (QThread::currentThread() == theApplication->thread()) {
        QMessageBox theAlert;
        theAlert.setText(GetQStringFromZeroTerminatedString(aTitle));
        theAlert.setInformativeText(GetQStringFromZeroTerminatedString(aMessage));
        theAlert.setStandardButtons(QMessageBox::Ok);
        theAlert.exec();
        return;
    }

    // The reporter lives on the main thread; this thread blocks until its
    // displayMessage has run there, that is until the alert is dismissed.
    // The main thread also deletes it, once it is done with the call.
    ErrorReporter *theReporter = new ErrorReporter(aMessage, aTitle);
    theReporter->moveToThread(theApplication->thread());
    QMetaObject::invokeMethod(theReporter, "displayMessage", Qt::BlockingQueuedConnection);
    theReporter->deleteLater();
}

// Qt's objects belong to the main thread and stop their timers as the
// process ends, which they may do only there: a fatal error found on another
// thread ends the process on the main thread, and this thread waits for it.
void EndProcess(int aStatus)
{
    QCoreApplication *theApplication = QCoreApplication::instance();
    if (theApplication == nullptr || QThread::currentThread() == theApplication->thread())
        std::exit(aStatus);
    static std::atomic<bool> sMainThreadIsEnding {false};
    QMetaObject::invokeMethod(
        theApplication,
        [aStatus] {
            sMainThreadIsEnding = true;
            std::exit(aStatus);
        },
        Qt::QueuedConnection);
    // A main thread that never comes back to its event loop still must not
    // keep the process alive.
    for (int i = 0; i < 1000 && !sMainThreadIsEnding; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (sMainThreadIsEnding)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    std::exit(aStatus);
}

}  // namespace

void InstallAlertPresenter(void)
{
    SetErrorPresenter(&PresentAlert);
    SetProcessEnder(&EndProcess);
}
