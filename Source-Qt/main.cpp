// Kesmor's entry point: a thin main over the game and toolkit libraries.
#include "KesmorWindowController.h"
#include "TarvexActions.h"
#include "TarvexAlertsQt.h"
#include "TarvexAudio.h"
#include "TarvexLanguage.h"
#include "TarvexLanguageQt.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include <memory>

namespace {

// Keeps the game window's controller and ends the program with the last model.
class KesmorLauncher : public TarvexActionTarget {
public:
    void open()
    {
        std::unique_ptr<KesmorWindowController> theController(new KesmorWindowController);
        if (theController->init())
            itsController = std::move(theController);
        else
            QCoreApplication::exit(1);
    }
    void lastModelDidDeallocate(void *) override { QCoreApplication::quit(); }
    void removeReferenceToWindowController(void *) override
    {
        // Dropped once the close event that asked for it has finished.
        QTimer::singleShot(0, [this] { itsController.reset(); });
    }

private:
    std::unique_ptr<KesmorWindowController> itsController;
};

}  // namespace

int main(int argc, char **argv)
{
    // The display-link thread makes the view's context current while it holds the lock.
    QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    QSurfaceFormat theDefault;
    theDefault.setVersion(3, 3);
    theDefault.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(theDefault);

    QApplication theApplication(argc, argv);
    QApplication::setApplicationName("Kesmor");
    QApplication::setDesktopFileName("kesmor");
    InstallAlertPresenter();

    QString theLanguage = GetPreferredLanguage();
    Char16 theCode[3] = {theLanguage.size() > 0 ? theLanguage[0].unicode() : u'e',
        theLanguage.size() > 1 ? theLanguage[1].unicode() : u'n', 0};
    SetCurrentLanguage(theCode);
    SetUpAudio();

    KesmorLauncher theLauncher;
    SetActionTarget(&theLauncher);
    theLauncher.open();

    int theStatus = theApplication.exec();

    SetActionTarget(nullptr);
    SetCurrentLanguage(u"--");
    ShutDownAudio();
    return theStatus;
}
