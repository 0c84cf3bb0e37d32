// SPDX-License-Identifier: GPL-3.0-or-later
// The game's launch on top of the generic one, its help page table, its
// menu bar (the two settings, the Game menu), and the sound player's
// shutdown at the quit.
#include "KesmorAppDelegate.h"

#include "KesmorGamepadPlay.h"
#include "KesmorGraphics.h"
#include "KesmorWindowController.h"
#include "TarvexAudio.h"
#include "TarvexLanguageQt.h"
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

const Char16 *const kSoundEffectsKey = u"sound effects";
const Char16 *const kColourBlindPaletteKey = u"colour-blind palette";
const Char16 *const kGamepadRumbleKey = u"gamepad rumble";

QString Command(const QAction *anItem)
{
    return anItem != nullptr ? anItem->property("command").toString() : QString();
}

bool IsSettingCommand(const QAction *anItem)
{
    QString theCommand = Command(anItem);
    return theCommand == "commandSoundEffects" || theCommand == "commandColourBlindPalette"
        || theCommand == "commandGamepadRumble";
}

}  // namespace

KesmorAppDelegate::KesmorAppDelegate()
{
    QCoreApplication::setApplicationName("Kesmor");
    QCoreApplication::setApplicationVersion(KESMOR_VERSION);
    QGuiApplication::setDesktopFileName(KESMOR_APP_ID);
}

KesmorAppDelegate::~KesmorAppDelegate() = default;

void KesmorAppDelegate::applicationDidFinishLaunching()
{
    TarvexAppDelegate::applicationDidFinishLaunching();

    RegisterUserDefaultBool(kSoundEffectsKey, true);
    RegisterUserDefaultBool(kColourBlindPaletteKey, false);
    RegisterUserDefaultBool(kGamepadRumbleKey, true);
    // Before the sound's loader thread starts: SDL's first set-up is not
    // for two threads at once.
    itsGamepadPlay.reset(new KesmorGamepadPlay([this] { return gameWindowController(); },
        [this] { openHelpFromGamepad(); }, [this] { return helpWindow(); }));
    itsGamepadPlay->setRumbleIsOn(GetUserPrefBool(kGamepadRumbleKey));
    connect(itsGamepadPlay.get(), &KesmorGamepadPlay::padsDidChange, this, [this] {
        if (mainMenu() != nullptr)
            if (QMenu *theMenu =
                    mainMenu()->findChild<QMenu *>("Kesmor", Qt::FindDirectChildrenOnly))
                updateSettingItems(theMenu);
    });
    itsGamepadPlay->start();
    // The switch is still on here, so the silent prestart file always plays.
    // The sound stack loads once the window is made (it would slow the
    // driver's loading there); what is played before waits for it.
    AudioOptions theAudio;
    theAudio.itsLoadsAtOnce = false;
    itsAudioPlayer = std::make_unique<AudioPlayer>(theAudio);
    SetSoundEffectsSwitch(GetUserPrefBool(kSoundEffectsKey));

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
    // A new window shows no maze until a button is pressed, so the saved
    // palette is the first one its levels are seen in.
    setColourBlindPalette(GetUserPrefBool(kColourBlindPaletteKey));
    if (mainMenu() != nullptr)
        if (QMenu *theApplicationMenu =
                mainMenu()->findChild<QMenu *>("Kesmor", Qt::FindDirectChildrenOnly))
            updateSettingItems(theApplicationMenu);
    // After the zoom that the menu bar's height asks for: on a first start,
    // or when the saved place is off today's screens, the zoomed window stays.
    theWindowController->restoreSavedGeometry();
    itsAudioPlayer->startLoading();
}

QMenuBar *KesmorAppDelegate::buildLocalizedMenuBar()
{
    QMenuBar *theMenuBar = new QMenuBar;
    theMenuBar->setObjectName("main menu");

    QMenu *theApplicationMenu = addSubmenu(theMenuBar, u"Kesmor");
    addMenuItem(theApplicationMenu, u"About Kesmor", "orderFrontStandardAboutPanel", 0, 0);
    theApplicationMenu->addSeparator();
    addSettingItem(theApplicationMenu, u"Sound Effects", "commandSoundEffects");
    addSettingItem(theApplicationMenu, u"Colour-Blind Palette", "commandColourBlindPalette");
    addSettingItem(theApplicationMenu, u"Gamepad Rumble", "commandGamepadRumble");
    theApplicationMenu->addSeparator();
    addMenuItem(theApplicationMenu, u"Hide Kesmor", "hide", u'h', 0);
    addMenuItem(
        theApplicationMenu, u"Hide Others", "hideOtherApplications", u'h', 0, Qt::AltModifier);
    addMenuItem(theApplicationMenu, u"Show All", "unhideAllApplications", 0, 0);
    theApplicationMenu->addSeparator();
    addMenuItem(theApplicationMenu, u"Quit Kesmor", "terminate", u'q', 0);

    addGameMenu(theMenuBar);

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

    // After the generic validation, which connected first: the marks show
    // the settings as they are each time the menu opens.
    connect(theApplicationMenu, &QMenu::aboutToShow, this,
        [this, theApplicationMenu] { updateSettingItems(theApplicationMenu); });
    return theMenuBar;
}

void KesmorAppDelegate::addGameMenu(QMenuBar *aMenuBar)
{
    // The game window's commands; its controller says when each can act and
    // does it. A new command is one row here and a case in the controller.
    const struct {
        const Char16 *itsTitleKey;  // null for a separator
        const char *itsCommand;
        int itsTag;
        QList<QKeySequence> itsKeys;
        Qt::ShortcutContext itsContext;
    } theItems[] = {
        {u"NewMaze-Size2", "resetMaze", 2, KesmorWindowController::NewMazeKeys(2),
            Qt::WindowShortcut},
        {u"NewMaze-Size3", "resetMaze", 3, KesmorWindowController::NewMazeKeys(3),
            Qt::WindowShortcut},
        {u"NewMaze-Size4", "resetMaze", 4, KesmorWindowController::NewMazeKeys(4),
            Qt::WindowShortcut},
        {u"Restart", "restartMaze", 0, KesmorWindowController::RestartKeys(), Qt::WindowShortcut},
        {nullptr, nullptr, 0, {}, Qt::WindowShortcut},
        {u"Undo", "undoMove", 0, KesmorWindowController::UndoKeys(), Qt::WindowShortcut},
        {u"Redo", "redoMove", 0, KesmorWindowController::RedoKeys(), Qt::WindowShortcut},
        {u"Hint", "showHint", 0, KesmorWindowController::HintKeys(), Qt::WindowShortcut},
        {u"Show Ball and Goal", "showBallAndGoal", 0, KesmorWindowController::ShowBallAndGoalKeys(),
            Qt::WindowShortcut},
        {nullptr, nullptr, 0, {}, Qt::WindowShortcut},
        {u"Copy", "commandCopyImage", 0, QKeySequence::keyBindings(QKeySequence::Copy),
            Qt::ApplicationShortcut},
        {u"Save Image…", "commandSaveImage", 0, QKeySequence::keyBindings(QKeySequence::Save),
            Qt::ApplicationShortcut},
        {nullptr, nullptr, 0, {}, Qt::WindowShortcut},
        {u"Full Screen", "toggleFullScreen", 0, KesmorWindowController::FullScreenKeys(),
            Qt::ApplicationShortcut},
        {nullptr, nullptr, 0, {}, Qt::WindowShortcut},
        {u"Clear Best Times…", "clearBestTimes", 0, {}, Qt::WindowShortcut},
    };
    QMenu *theGameMenu = addSubmenu(aMenuBar, u"Game");
    for (const auto &theRow : theItems) {
        if (theRow.itsTitleKey == nullptr) {
            theGameMenu->addSeparator();
            continue;
        }
        QAction *theItem =
            addMenuItem(theGameMenu, theRow.itsTitleKey, theRow.itsCommand, 0, theRow.itsTag);
        // The same keys and reach as the window's own shortcuts, which the
        // item replaces once the window has this menu bar.
        theItem->setShortcuts(theRow.itsKeys);
        theItem->setShortcutContext(theRow.itsContext);
    }
}

QAction *KesmorAppDelegate::addSettingItem(
    QMenu *aMenu, const Char16 *aTitleKey, const char *aCommand)
{
    QAction *theItem = addMenuItem(aMenu, aTitleKey, aCommand, 0, 0);
    theItem->setCheckable(true);
    // Choosing the item has already flipped its mark; the mark is the new value.
    connect(theItem, &QAction::triggered, this, [this, theItem](bool aChecked) {
        if (!isMenuItemEnabled(theItem))
            return;
        if (Command(theItem) == "commandSoundEffects")
            commandSoundEffects(aChecked);
        else if (Command(theItem) == "commandColourBlindPalette")
            commandColourBlindPalette(aChecked);
        else if (Command(theItem) == "commandGamepadRumble")
            commandGamepadRumble(aChecked);
    });
    return theItem;
}

bool KesmorAppDelegate::validateMenuItem(const QAction *anItem) const
{
    // Rumble is for pads that have it: with none connected the item waits.
    if (Command(anItem) == "commandGamepadRumble")
        return itsGamepadPlay != nullptr && itsGamepadPlay->gamepads().anyPadHasRumble();
    return IsSettingCommand(anItem) || TarvexAppDelegate::validateMenuItem(anItem);
}

void KesmorAppDelegate::commandSoundEffects(bool aFlag)
{
    SetUserPrefBool(kSoundEffectsKey, aFlag);
    SetSoundEffectsSwitch(aFlag);
}

void KesmorAppDelegate::commandGamepadRumble(bool aFlag)
{
    SetUserPrefBool(kGamepadRumbleKey, aFlag);
    if (itsGamepadPlay != nullptr)
        itsGamepadPlay->setRumbleIsOn(aFlag);
}

void KesmorAppDelegate::openHelpFromGamepad()
{
    if (mainMenu() == nullptr)
        return;
    for (QAction *theItem : mainMenu()->findChildren<QAction *>())
        if (Command(theItem) == "commandHelp" && theItem->property("tag").toInt() == 1) {
            theItem->trigger();
            return;
        }
}

void KesmorAppDelegate::commandColourBlindPalette(bool aFlag)
{
    SetUserPrefBool(kColourBlindPaletteKey, aFlag);
    setColourBlindPalette(aFlag);
}

void KesmorAppDelegate::setColourBlindPalette(bool aFlag)
{
    for (const auto &theController : itsWindowControllers) {
        if (theController->model() == nullptr)
            continue;
        ModelDataLock theModelData(*theController->model());
        SetLevelPalette(theModelData.get(), aFlag ? LevelPaletteColourBlind : LevelPaletteHues);
    }
}

bool KesmorAppDelegate::colourBlindPaletteIsOn() const
{
    KesmorWindowController *theController = gameWindowController();
    if (theController == nullptr || theController->model() == nullptr)
        return GetUserPrefBool(kColourBlindPaletteKey);
    ModelDataLock theModelData(*theController->model());
    return theModelData.get()->itsLevelPalette == LevelPaletteColourBlind;
}

void KesmorAppDelegate::updateSettingItems(QMenu *aMenu) const
{
    for (QAction *theItem : aMenu->actions())
        if (Command(theItem) == "commandSoundEffects")
            theItem->setChecked(SoundEffectsSwitchIsOn());
        else if (Command(theItem) == "commandColourBlindPalette")
            theItem->setChecked(colourBlindPaletteIsOn());
        else if (Command(theItem) == "commandGamepadRumble") {
            theItem->setChecked(GetUserPrefBool(kGamepadRumbleKey));
            theItem->setEnabled(validateMenuItem(theItem));
        }
}

void KesmorAppDelegate::applicationWillTerminate()
{
    itsAudioPlayer.reset();
    if (itsGamepadPlay != nullptr)
        itsGamepadPlay->stop();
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

QString KesmorAppDelegate::applicationCopyright() const
{
    return KESMOR_COPYRIGHT;
}

QString KesmorAppDelegate::applicationLicence() const
{
    return GetLocalizedTextAsQString(u"AboutLicence");
}

QString KesmorAppDelegate::applicationHomepage() const
{
    return KESMOR_HOMEPAGE;
}
