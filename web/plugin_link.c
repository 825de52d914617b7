/* The Max binding (host/bounce.cpp) is linked into the module rather than loaded from a file.
 * This hands its entry point, main, to the stand-in host, which calls it as it calls a loaded
 * plug-in's. It is C because C++ may not name main. */
int main(void);

int (*bounce_max_entry(void))(void) {
    return main;
}
