// ThreadSanitizer and Debian's cpp-httplib: the library is a shared object built without the
// sanitizer, so the atomics with which it publishes its function-local statics to its other
// worker threads are invisible, and their first reads show as races inside it. Those reports,
// and only those, are left out (a race in our code on the same data still shows: its frames
// are ours).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
