// SPDX-License-Identifier: GPL-3.0-or-later
// The game's application delegate: the generic launch, then the sound
// player, the "sound effects" setting, the help pages and the game window;
// and the game's menu bar (the application menu and the Help menu).
#pragma once

#include "TarvexAppDelegate.h"

class KesmorWindowController;

class KesmorAppDelegate : public TarvexAppDelegate {
    Q_OBJECT
public:
    // Names the application (name, version, desktop file) for the toolkit.
    KesmorAppDelegate();

    void applicationDidFinishLaunching() override;
    QMenuBar *buildLocalizedMenuBar() override;
    bool validateMenuItem(const QAction *anItem) const override;
    void applicationWillTerminate() override;

    // The game window's controller; null before the launch and after closing.
    KesmorWindowController *gameWindowController() const;

protected:
    QString applicationDescription() const override;
};
