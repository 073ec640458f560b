// A writer process for the crash tests: writes frames (and an audio record
// every fifth frame) into a set until it is killed, hits its file size
// limit, or has written them all. Prints the number of each frame written,
// one a line, and on a failed write "failed <errno> <whole-to> <closed>".
//
//   rec_writer_child FOLDER BASE MODE
//   MODE: run      no limit
//         fsize    a file size limit of 400,000 bytes, SIGXFSZ as it is
//                  (the process dies at the limit)
//         efbig    the same limit with SIGXFSZ ignored (writes fail)
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "recfixture.h"
#include "recordings/recwriter.h"

using namespace vidarc;
using namespace rectest;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string mode = argv[3];
  if (mode == "fsize" || mode == "efbig") {
    rlimit lim{400000, 400000};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
    if (mode == "efbig") std::signal(SIGXFSZ, SIG_IGN);
  }
  RecWriterSetup s;
  s.folder = argv[1];
  s.baseName = argv[2];
  CRecSetWriter w(s);
  for (uint32_t i = 0; i < 100000; ++i) {
    if (i % 5 == 0) {
      auto a = QueuedAudio(AudioRecord(1000 + i / 5, 0x3, uint8_t(i)));
      w.Put(a);
    }
    auto f = QueuedFrame(FrameRecord("kestra16d", 1000 + i / 5, 1, int(i % 4), 10000, uint8_t(i)));
    if (w.Put(f) != RecPut::kWritten) {
      const RecWriteFailure& e = w.Failure();
      std::printf("failed %d %u %d\n", e.error, e.wholeTo, e.setClosed ? 1 : 0);
      std::fflush(stdout);
      return 3;
    }
    std::printf("%u\n", i);
    std::fflush(stdout);
  }
  w.Close();
  return 0;
}
