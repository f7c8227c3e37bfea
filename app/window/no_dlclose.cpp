// Sanitizer builds only: libraries that SDL and Mesa unload at exit would take the symbols
// LeakSanitizer needs to name (and suppress) their small leaks. Keeping them loaded changes
// nothing else at exit.
extern "C" int dlclose(void*) {
    return 0;
}
