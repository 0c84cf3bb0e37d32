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

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// The Help menu's items, in order, and the pages they show.
const HelpPageInfo kKesmorHelpPages[] = {
    {u"Kesmor Help", u"Help", u"KesmorHelp", true, false},
    {u"Contact", u"Help", u"Contact", true, false},
    {u"Translators", u"Thanks", u"Translators", false, true},
    {u"NSF", u"Thanks", u"NSF", false, false},
};

const Char16 *const kSoundEffectsKey = u"sound effects";
const Char16 *const kColourBlindPaletteKey = u"colour-blind palette";
const Char16 *const kGamepadRumbleKey = u"gamepad rumble";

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
    // for two threads at once. Start opens the first help page, as its item does.
    itsGamepadPlay.reset(new KesmorGamepadPlay([this] { return gameWindowController(); },
        [this] { commandHelp(0); }, [this] { return helpWindow(); }));
    itsGamepadPlay->setRumbleIsOn(GetUserPrefBool(kGamepadRumbleKey));
    connect(itsGamepadPlay.get(), &KesmorGamepadPlay::padsDidChange, this,
        &KesmorAppDelegate::updateApplicationMenu);
    itsGamepadPlay->start();
    // The switch is still on here, so the silent prestart file always plays.
    // The sound stack loads once the window is made (it would slow the
    // driver's loading there); what is played before waits for it.
    AudioOptions theAudio;
    theAudio.itsLoadsAtOnce = false;
    itsAudioPlayer = std::make_unique<AudioPlayer>(theAudio);
    SetSoundEffectsSwitch(GetUserPrefBool(kSoundEffectsKey));

    itsHelpPanelSize = QSizeF(320, 436);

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
    updateApplicationMenu();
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
    addAboutItem(theApplicationMenu, u"About Kesmor");
    theApplicationMenu->addSeparator();
    addSettingItem(theApplicationMenu, u"Sound Effects", &KesmorAppDelegate::commandSoundEffects,
        [] { return SoundEffectsSwitchIsOn(); });
    addSettingItem(theApplicationMenu, u"Colour-Blind Palette",
        &KesmorAppDelegate::commandColourBlindPalette, [this] { return colourBlindPaletteIsOn(); });
    // Rumble is for pads that have it: with none connected the item waits.
    addSettingItem(
        theApplicationMenu, u"Gamepad Rumble", &KesmorAppDelegate::commandGamepadRumble,
        [] { return GetUserPrefBool(kGamepadRumbleKey); }, [this] { return rumbleCanAct(); });
    theApplicationMenu->addSeparator();
    connect(addMenuItem(theApplicationMenu, u"Hide Kesmor", u'h'), &TarvexCommand::performed, this,
        &KesmorAppDelegate::hide);
    // No desktop here lets a program hide the others.
    connect(addMenuItem(
                theApplicationMenu, u"Hide Others", u'h', [] { return false; }, Qt::AltModifier),
        &TarvexCommand::performed, this, &KesmorAppDelegate::hideOtherApplications);
    connect(addMenuItem(theApplicationMenu, u"Show All", 0), &TarvexCommand::performed, this,
        &KesmorAppDelegate::unhideAllApplications);
    theApplicationMenu->addSeparator();
    connect(addMenuItem(theApplicationMenu, u"Quit Kesmor", u'q'), &TarvexCommand::performed, this,
        &KesmorAppDelegate::terminate);

    addGameMenu(theMenuBar);
    addHelpMenu(theMenuBar, u"Help");
    return theMenuBar;
}

std::span<const HelpPageInfo> KesmorAppDelegate::helpPages() const
{
    return kKesmorHelpPages;
}

void KesmorAppDelegate::addGameMenu(QMenuBar *aMenuBar)
{
    // The game window's commands; the front window's controller says when
    // each can act and does it. A new command is one row here and a command
    // of the controller.
    const struct {
        const Char16 *itsTitleKey;  // null for a separator
        TarvexCommand *(*itsCommandOf)(const KesmorWindowController *aController);
        QList<QKeySequence> itsKeys;
        Qt::ShortcutContext itsContext;
    } theItems[] = {
        {u"NewMaze-Size2", [](const KesmorWindowController *c) { return c->newMazeCommand(2); },
            KesmorWindowController::NewMazeKeys(2), Qt::WindowShortcut},
        {u"NewMaze-Size3", [](const KesmorWindowController *c) { return c->newMazeCommand(3); },
            KesmorWindowController::NewMazeKeys(3), Qt::WindowShortcut},
        {u"NewMaze-Size4", [](const KesmorWindowController *c) { return c->newMazeCommand(4); },
            KesmorWindowController::NewMazeKeys(4), Qt::WindowShortcut},
        {u"Restart", [](const KesmorWindowController *c) { return c->restartCommand(); },
            KesmorWindowController::RestartKeys(), Qt::WindowShortcut},
        {nullptr, nullptr, {}, Qt::WindowShortcut},
        {u"Undo", [](const KesmorWindowController *c) { return c->undoCommand(); },
            KesmorWindowController::UndoKeys(), Qt::WindowShortcut},
        {u"Redo", [](const KesmorWindowController *c) { return c->redoCommand(); },
            KesmorWindowController::RedoKeys(), Qt::WindowShortcut},
        {u"Hint", [](const KesmorWindowController *c) { return c->hintCommand(); },
            KesmorWindowController::HintKeys(), Qt::WindowShortcut},
        {u"Show Ball and Goal",
            [](const KesmorWindowController *c) { return c->showBallAndGoalCommand(); },
            KesmorWindowController::ShowBallAndGoalKeys(), Qt::WindowShortcut},
        {nullptr, nullptr, {}, Qt::WindowShortcut},
        {u"Copy", [](const KesmorWindowController *c) { return c->copyImageCommand(); },
            QKeySequence::keyBindings(QKeySequence::Copy), Qt::ApplicationShortcut},
        {u"Save Image…", [](const KesmorWindowController *c) { return c->saveImageCommand(); },
            QKeySequence::keyBindings(QKeySequence::Save), Qt::ApplicationShortcut},
        {nullptr, nullptr, {}, Qt::WindowShortcut},
        {u"Full Screen", [](const KesmorWindowController *c) { return c->fullScreenCommand(); },
            KesmorWindowController::FullScreenKeys(), Qt::ApplicationShortcut},
        {nullptr, nullptr, {}, Qt::WindowShortcut},
        {u"Clear Best Times…",
            [](const KesmorWindowController *c) { return c->clearBestTimesCommand(); }, {},
            Qt::WindowShortcut},
    };
    QMenu *theGameMenu = addSubmenu(aMenuBar, u"Game");
    for (const auto &theRow : theItems) {
        if (theRow.itsTitleKey == nullptr) {
            theGameMenu->addSeparator();
            continue;
        }
        auto theCommandOf = theRow.itsCommandOf;
        TarvexWindowCommandItem *theItem = addWindowCommandItem(theGameMenu, theRow.itsTitleKey,
            [theCommandOf](TarvexWindowController *aController) -> TarvexCommand * {
                auto *theController = qobject_cast<KesmorWindowController *>(aController);
                return theController != nullptr ? theCommandOf(theController) : nullptr;
            });
        // The same keys and reach as the window's own shortcuts, which the
        // item takes over once the window has this menu bar.
        theItem->setShortcuts(theRow.itsKeys);
        theItem->setShortcutContext(theRow.itsContext);
    }
}

TarvexCommand *KesmorAppDelegate::addSettingItem(QMenu *aMenu, const Char16 *aTitleKey,
    void (KesmorAppDelegate::*aSetter)(bool), TarvexCommand::Rule aValue, TarvexCommand::Rule aRule)
{
    TarvexCommand *theItem = addMenuItem(aMenu, aTitleKey, 0, std::move(aRule));
    theItem->setCheckable(true);
    theItem->setMarkRule(std::move(aValue));
    // Choosing the item has already flipped its mark; the mark is the new value.
    connect(theItem, &TarvexCommand::performed, this, aSetter);
    return theItem;
}

bool KesmorAppDelegate::rumbleCanAct() const
{
    return itsGamepadPlay != nullptr && itsGamepadPlay->gamepads().anyPadHasRumble();
}

void KesmorAppDelegate::updateApplicationMenu() const
{
    if (mainMenu() != nullptr)
        if (QMenu *theMenu = mainMenu()->findChild<QMenu *>("Kesmor", Qt::FindDirectChildrenOnly))
            updateMenuItems(theMenu);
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
