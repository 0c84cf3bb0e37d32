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

namespace {

void PresentAlert(const Char16 *aMessage, const Char16 *aTitle)
{
    QCoreApplication *theApplication = QCoreApplication::instance();
    if (theApplication == nullptr)
        return;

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

}  // namespace

void InstallAlertPresenter(void)
{
    SetErrorPresenter(&PresentAlert);
}
