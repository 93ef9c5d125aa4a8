// A plug-in that exports no entry function: a shared library, but not a driver.
extern "C" __attribute__((visibility("default"))) int notADriver() {
    return 42;
}
