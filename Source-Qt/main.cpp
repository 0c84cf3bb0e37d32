// Kesmor's entry point: the toolkit set up, one application delegate, and
// the event loop, whose result is the exit status.
#include "KesmorAppDelegate.h"
#include "TarvexAlertsQt.h"

#include <QApplication>
#include <QSurfaceFormat>

int main(int argc, char **argv)
{
    // Both must be set before the QApplication exists. The display-link thread
    // makes the view's context current while it holds the lock.
    QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    QSurfaceFormat theDefault;
    theDefault.setVersion(3, 3);
    theDefault.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(theDefault);

    QApplication theApplication(argc, argv);
    InstallAlertPresenter();

    KesmorAppDelegate theDelegate;
    return theApplication.exec();
}
