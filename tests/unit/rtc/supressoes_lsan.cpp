// LeakSanitizer suppressions of this test program. GLib allocates a block in its library
// constructor when it is loaded and keeps it for the life of the process; LeakSanitizer reports it
// because only an untracked pointer refers to it. Only allocations made while a shared library is
// being initialised are suppressed, so a leak anywhere in the adapter or in GStreamer's use is
// still reported.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
