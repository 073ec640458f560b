#pragma once
// Threads that a fuzz target's inputs start and end (decoding threads) get
// 2 MiB stacks instead of the default 8 MiB. The C library keeps up to
// 40 MiB of stacks of ended threads for reuse, so sixteen of these are
// taken from its cache instead of being mapped and unmapped again with
// every input, and the address sanitizer has an eighth of the shadow to
// clear for each; mapping and unmapping dominated the cost of an input that
// starts live video. Called once, before any such thread starts.
#include <pthread.h>

inline void UseSmallThreadStacks() {
  pthread_attr_t a;
  pthread_attr_init(&a);
  pthread_attr_setstacksize(&a, size_t(2) << 20);
  pthread_setattr_default_np(&a);
  pthread_attr_destroy(&a);
}
