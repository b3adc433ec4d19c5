// Linked into every test program of the sanitizer build. SDL's audio thread asks the system bus (RealtimeKit)
// for its priority, and libdbus keeps that connection's buffers for the life of the process; only
// dbus_shutdown, which SDL does not call, would free them. They are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
