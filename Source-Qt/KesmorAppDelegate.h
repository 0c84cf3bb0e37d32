// SPDX-License-Identifier: GPL-3.0-or-later
// The game's application delegate: the generic launch, then the sound
// player, the gamepads, the "sound effects", "colour-blind palette" and
// "gamepad rumble" settings, the help
// pages and the game window; and the game's menu bar (the application menu,
// with a checkable item for each setting, the Game menu with the window's
// commands, and the Help menu).
#pragma once

#include "TarvexAppDelegate.h"

#include <memory>

class AudioPlayer;
class KesmorGamepadPlay;
class KesmorWindowController;

class KesmorAppDelegate : public TarvexAppDelegate {
    Q_OBJECT
public:
    // Names the application (name, version, desktop file) for the toolkit.
    KesmorAppDelegate();
    ~KesmorAppDelegate() override;

    void applicationDidFinishLaunching() override;
    QMenuBar *buildLocalizedMenuBar() override;
    std::span<const HelpPageInfo> helpPages() const override;
    void applicationWillTerminate() override;

    // The settings' items: each stores its new value and applies it at once.
    void commandSoundEffects(bool aFlag);
    void commandColourBlindPalette(bool aFlag);
    void commandGamepadRumble(bool aFlag);

    // The game window's controller; null before the launch and after closing.
    KesmorWindowController *gameWindowController() const;
    // The gamepads' play; null before the launch.
    KesmorGamepadPlay *gamepadPlay() const { return itsGamepadPlay.get(); }
    // The sound player, behind PlaySound; null before the launch and after the quit.
    AudioPlayer *audioPlayer() const { return itsAudioPlayer.get(); }

protected:
    QString applicationDescription() const override;
    QString applicationCopyright() const override;
    QString applicationLicence() const override;
    QString applicationHomepage() const override;

private:
    // New mazes, restart, undo and redo, the hint, the ball and goal blink,
    // the image commands, full screen and clearing the best times, sent to the window.
    void addGameMenu(QMenuBar *aMenuBar);
    // A checkable item whose mark shows aValue and that calls aSetter with
    // its new mark, while aRule allows (always, with none).
    TarvexCommand *addSettingItem(QMenu *aMenu, const Char16 *aTitleKey,
        void (KesmorAppDelegate::*aSetter)(bool), TarvexCommand::Rule aValue,
        TarvexCommand::Rule aRule = nullptr);
    // Every window's model draws its levels with that palette.
    void setColourBlindPalette(bool aFlag);
    bool colourBlindPaletteIsOn() const;
    bool rumbleCanAct() const;
    // The application menu's items show the state as it is now.
    void updateApplicationMenu() const;

    std::unique_ptr<KesmorGamepadPlay> itsGamepadPlay;
    std::unique_ptr<AudioPlayer> itsAudioPlayer;  // main thread
};
