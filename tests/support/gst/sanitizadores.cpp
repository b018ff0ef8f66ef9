// Sanitizer settings of this test program, which runs GLib and GStreamer (not built with the
// sanitizers) on many threads.
//
// LeakSanitizer: GLib allocates a block in its library constructor when it is loaded and keeps it
// for the life of the process; only an untracked pointer refers to it. Only allocations made while
// a shared library is being initialised are suppressed, so a leak anywhere in the adapter or in
// its use of GStreamer is still reported. GLib is built without frame pointers: allocation stacks
// are taken with the slow unwinder, or they would stop at g_malloc and match nothing.
//
// OpenSSL keeps one random generator per thread that used it (GStreamer's DTLS elements do, on
// whatever thread stops a pipeline) in thread-local storage the leak checker cannot see from the
// thread's end; that is OpenSSL's own bookkeeping, suppressed by its one entry point.
//
// fontconfig (under pango, for the agent's windows) parses its configuration once and keeps it for
// the process; its library carries no symbols to name a function by, so it is named by module.
//
// ThreadSanitizer: GLib's locks are invisible to it, so the memory functions GLib calls (memcpy,
// memset, strcmp...) look like races between GStreamer's own threads. Accesses made from code that
// is not instrumented are ignored; every access from this project's code is still checked.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\nleak:RAND_get0_private\nleak:libfontconfig.so\n"; }

extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
