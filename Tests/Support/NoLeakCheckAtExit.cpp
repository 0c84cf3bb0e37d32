// Linked into the tests that load the system's GL driver and display
// libraries. Those free nothing at exit and unload themselves first, so
// their leaks cannot even be named in a suppression. Memory errors are still
// caught; our own code's leaks are caught by the tests without a display.
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif
#endif
