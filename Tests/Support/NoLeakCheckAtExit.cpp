// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the tests that load the system's GL driver and display
// libraries. Those free nothing at exit and unload themselves first, so
// their leaks cannot even be named in a suppression. Memory errors are still
// caught; our own code's leaks are caught by the tests without a display.
// AddressSanitizer reads this default; other builds never call it.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
