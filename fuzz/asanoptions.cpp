// The address sanitizer's settings of every fuzz target (ASAN_OPTIONS still
// overrides them).
//
// The quarantine holds freed blocks back from reuse so that a use after
// free hits poisoned memory. At its default of 256 MiB a target that frees
// a few megabytes an input never reuses a page: every allocation lands on
// memory the kernel has to fault in afresh, and the faults cost more than
// most inputs. 16 MiB still holds every block an input frees, and several
// inputs' worth, for as long as a use after free within the input can come.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}
