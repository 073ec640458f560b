#pragma once
// The recorder's side of a firmware upgrade: FW_UPDATE_REQ (56 bytes) is
// accepted with FW_UPDATE_ACK or refused with FW_UPDATE_NACK; FW_DATA
// messages are collected until the one with the last-fragment flag, which is
// answered with FW_DATA_RX_DONE and then FW_UPDATE_DONE (or the failures on
// request). Each upload is kept for tests. On cue it keeps either answer to
// itself, stops reading the connection after n FW_DATA messages of an
// image, writes an image for a while before FW_UPDATE_DONE (reading on
// meanwhile, and counting the requests that come while it writes), or cuts
// the connection while it writes. Its answers go to the session that asked:
// when that session ends, an image being written is never answered, and a
// partly received one is dropped.
// WriteUpgradeImages makes image files newer than the recorder's parts.
//
// Threads: the handlers run on the simulator's session thread, a writing
// image's FW_UPDATE_DONE on a thread of its own (joined at the end); tests
// read and set from theirs, behind one lock.
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/helloinfo.h"

namespace vidarc::sim {

class CRecorderSim;
struct Message;

struct FirmwareUpload {
  int type = -1;
  uint32_t version = 0;
  std::vector<uint8_t> data;
  size_t messages = 0;
  bool complete = false;  // the last fragment came
};

class CFirmwareReceiver {
 public:
  CFirmwareReceiver() = default;
  ~CFirmwareReceiver();
  CFirmwareReceiver(const CFirmwareReceiver&) = delete;
  CFirmwareReceiver& operator=(const CFirmwareReceiver&) = delete;
  void Attach(CRecorderSim& sim);
  // Refuse the request with this reason (0: accept).
  void SetRequestRefusal(int reason);
  // Answer a complete image with FW_DATA_RX_FAIL of this reason (0: done).
  void SetDataFailure(int reason);
  // Which answers a whole image gets (both by default).
  void SetConfirmations(bool rxDone, bool updateDone);
  // After this many FW_DATA messages of an image, read nothing more from the
  // client (0: read on).
  void SetStopReadingAfter(int messages);
  // A whole image is written for this long before FW_UPDATE_DONE (0: at
  // once).
  void SetWriteTime(int ms);
  // The connection is cut this long into the writing of an image, before
  // its answer (negative: never).
  void SetCutWhileWriting(int ms);
  // The recorder's session with the client ended (the simulator's own
  // call): what it received and writes for it goes unanswered.
  void SessionEnded();
  std::vector<FirmwareUpload> Uploads() const;
  int Requests() const;
  // Requests that came while an image was being written, and the
  // FW_UPDATE_DONE answers sent.
  int RequestsWhileWriting() const;
  int UpdatesDone() const;

 private:
  void AnswerRequest(CRecorderSim& sim, const Message& m);
  void TakeData(CRecorderSim& sim, const Message& m);

  mutable std::mutex m_lock;
  std::vector<FirmwareUpload> m_uploads;
  bool m_receiving = false;
  int m_requests = 0;
  int m_refusal = 0;
  int m_dataFailure = 0;
  bool m_rxDone = true, m_updateDone = true;
  int m_stopReadingAfter = 0;
  int m_writeMs = 0;
  int m_cutMs = -1;
  uint64_t m_session = 0;  // counts the sessions ended
  bool m_writing = false;
  int m_requestsWhileWriting = 0;
  int m_updatesDone = 0;
  bool m_ending = false;
  std::condition_variable m_wake;
  std::thread m_writer;
};

// Writes one newer image per part of `hello` that the firmware dialog
// offers (the main firmware and parts 2 to 6) into `dir`, each `size` bytes
// (at least 256). False when a file cannot be written.
bool WriteUpgradeImages(const std::string& dir, const HelloInfo& hello, size_t size);

}  // namespace vidarc::sim
