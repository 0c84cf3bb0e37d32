// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, read before the toolkit connects to a display: --help
// and --version print and end the program, an unknown option or an argument
// that is not an option ends it with a one-line error, and Qt's own options
// are let through for the toolkit.
#pragma once

// What main does after the command line has been read.
enum class CommandLineOutcome {
    Start,  // start the game
    ExitSuccess,  // help or version printed
    ExitUsageError,  // an error printed on standard error
};

// Reads argv without any application object, so no display is needed;
// prints the help, the version or the error itself.
CommandLineOutcome ReadCommandLine(int argc, const char *const *argv);

// The exit status for a command line the program does not understand.
constexpr int kUsageErrorStatus = 2;
