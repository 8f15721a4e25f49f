// Linked into the programs that transfer geometry with OCCT's data exchange. Its translator
// allocates static tables (the session, its editors and driver tables) that live until the
// process ends, so LeakSanitizer would report them as leaks of every run. Leaks inside OCCT's
// libraries are therefore not reported, and neither is the table of suppressions used, so that
// stderr holds only the program's own messages.

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libTK\n";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
