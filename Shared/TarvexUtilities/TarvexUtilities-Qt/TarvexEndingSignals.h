// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that ask a program to end (SIGTERM from a session that ends,
// SIGINT from Ctrl+C in a terminal, SIGHUP from a terminal that closes),
// turned into a call on the main thread's event loop, so that the program
// ends as when its window is closed, settings written. Once the process then
// exits, the signal is raised again with its default action: the caller
// sees the status that signal gives.
//
// The handler only writes the signal's number into a pipe that the event
// loop watches (the self-pipe trick): nothing else is safe in a handler. A
// second ending signal before the exit ends the process at once, as it asks.
// A signal that was ignored when the program started (nohup) stays ignored.
// Main thread only; needs the QCoreApplication.
#pragma once

#include <functional>

// anEnd runs once, from the event loop, at the first of the three signals.
void InstallEndingSignals(std::function<void()> anEnd);

// Back to the handlers there were before; a signal already received still
// ends the process at its exit.
void RemoveEndingSignals();
