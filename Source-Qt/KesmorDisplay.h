// SPDX-License-Identifier: GPL-3.0-or-later
// The display the game shows on: when there is none, or the toolkit cannot
// open it, one line on standard error and exit status 1 instead of the
// toolkit's abort; when it goes away while the game runs, the process ends
// once, with status 1 and one line, whichever thread sees the loss first.
#pragma once

// Before the application object: holds back the toolkit's warnings while it
// opens the display, so that a failure prints one line, not its whole story,
// and makes a write to a closed connection fail instead of killing the game.
void WatchTheDisplay(int argc, const char *const *argv);

// Once the application object exists: lets the held-back warnings through.
void TheDisplayIsOpen(void);
