/*
 * Writes debug text to a replaceable sink, standard error by default; Trace takes its arguments
 * and prints nothing.
 */
#include "platform/trace.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace vidarc {
namespace {
void StderrSink(const char* text, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(2, text + done, length - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}
std::atomic<TraceSink> g_sink{&StderrSink};
}  // namespace

int Trace(const char*, ...) { return 0; }

int DebugPrint(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return 0;
  // Text longer than the buffer is cut to 1023 bytes, and both the sink and the caller get the cut
  // length, not vsnprintf's full count.
  size_t len = size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1;
  g_sink.load()(buf, len);
  return int(len);
}

void SetDebugSink(TraceSink sink) { g_sink.store(sink ? sink : &StderrSink); }

}  // namespace vidarc
