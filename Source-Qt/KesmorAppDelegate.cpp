// SPDX-License-Identifier: GPL-3.0-or-later
// The game's launch on top of the generic one, its help page table, its
// menu bar, and the sound player's shutdown at the quit.
#include "KesmorAppDelegate.h"

#include "KesmorWindowController.h"
#include "TarvexAudio.h"
#include "TarvexUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Row 0 stands for "no page yet"; no menu item selects it.
const HelpPageInfo kKesmorHelpPageInfo[5] = {
    {u"n/a", u"n/a", u"n/a", false},
    {u"Kesmor Help", u"Help", u"KesmorHelp", true},
    {u"Contact", u"Help", u"Contact", true},
    {u"Translators", u"Thanks", u"Translators", false},
    {u"NSF", u"Thanks", u"NSF", false},
};

}  // namespace

KesmorAppDelegate::KesmorAppDelegate()
{
    QCoreApplication::setApplicationName("Kesmor");
    QCoreApplication::setApplicationVersion(KESMOR_VERSION);
    QGuiApplication::setDesktopFileName("io.github.kesmor.Kesmor");
}

void KesmorAppDelegate::applicationDidFinishLaunching()
{
    TarvexAppDelegate::applicationDidFinishLaunching();

    RegisterUserDefaultBool(u"sound effects", true);
    // The switch is still on here, so the silent prestart file always plays.
    SetUpAudio();
    SetSoundEffectsSwitch(GetUserPrefBool(u"sound effects"));

    itsHelpPanelSize = QSizeF(320, 436);
    itsNumHelpPages = 5;
    itsHelpPageIndex = 0;
    itsHelpPageInfo = kKesmorHelpPageInfo;

    std::unique_ptr<KesmorWindowController> theController(new KesmorWindowController);
    if (!theController->init()) {
        // Without its model there is no window, and nothing would ever quit.
        QCoreApplication::exit(1);
        return;
    }
    KesmorWindowController *theWindowController = theController.get();
    addWindowController(std::move(theController));
    // After the zoom that the menu bar's height asks for: on a first start,
    // or when the saved place is off today's screens, the zoomed window stays.
    theWindowController->restoreSavedGeometry();
}

QMenuBar *KesmorAppDelegate::buildLocalizedMenuBar()
{
    QMenuBar *theMenuBar = new QMenuBar;
    theMenuBar->setObjectName("main menu");

    QMenu *theApplicationMenu = addSubmenu(theMenuBar, u"Kesmor");
    addMenuItem(theApplicationMenu, u"About Kesmor", "orderFrontStandardAboutPanel", 0, 0);
    theApplicationMenu->addSeparator();
    addMenuItem(theApplicationMenu, u"Hide Kesmor", "hide", u'h', 0);
    addMenuItem(
        theApplicationMenu, u"Hide Others", "hideOtherApplications", u'h', 0, Qt::AltModifier);
    addMenuItem(theApplicationMenu, u"Show All", "unhideAllApplications", 0, 0);
    theApplicationMenu->addSeparator();
    addMenuItem(theApplicationMenu, u"Quit Kesmor", "terminate", u'q', 0);

    QMenu *theHelpMenu = addSubmenu(theMenuBar, u"Help");
    QAction *theMainHelp = addMenuItem(theHelpMenu, u"Kesmor Help", "commandHelp", 0, 1);
    // The desktop's help key (F1), application-wide: the keyboard is usually
    // in the game view's own embedded window.
    theMainHelp->setShortcuts(QKeySequence::HelpContents);
    theMainHelp->setShortcutContext(Qt::ApplicationShortcut);
    addMenuItem(theHelpMenu, u"Contact", "commandHelp", 0, 2);
    theHelpMenu->addSeparator();
    addMenuItem(theHelpMenu, u"Translators", "commandHelp", 0, 3);
    addMenuItem(theHelpMenu, u"NSF", "commandHelp", 0, 4);

    return theMenuBar;
}

bool KesmorAppDelegate::validateMenuItem(const QAction *anItem) const
{
    return TarvexAppDelegate::validateMenuItem(anItem);
}

void KesmorAppDelegate::applicationWillTerminate()
{
    ShutDownAudio();
    TarvexAppDelegate::applicationWillTerminate();
}

KesmorWindowController *KesmorAppDelegate::gameWindowController() const
{
    return itsWindowControllers.empty()
        ? nullptr
        : static_cast<KesmorWindowController *>(itsWindowControllers.front().get());
}

QString KesmorAppDelegate::applicationDescription() const
{
    return KESMOR_DESCRIPTION;
}
