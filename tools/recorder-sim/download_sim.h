#pragma once
// The simulated recorder's download side: the size of a stretch of its
// archive (TRANS_ON_REQ) and the stretch itself (TRANS_DATA_REQ), sent as
// TRANS_DATA messages in fragments, one frame or audio record each, then
// TRANS_ON_DONE.
//
// What a stretch holds: for every second of [start, end) and every channel
// of the request's mask that a recorded stretch of the archive covers (and
// whose record types meet the request's type mask; 0 takes every type),
// `fps` frame records (the archive's pictures, key frames or predicted as
// the playback's key interval makes them), then one audio record for the
// covered channels with sound. A frame record is the 192-byte header (the recorded stretch's
// number as segment key, its type bits as event mask and as the kind at byte
// 50, a watermark of the picture's CRC-32 at bytes 52-55, the camera name and
// the descriptor) and the picture, H.264 from a Morvid recorder, MPEG-4 from
// a Kestra recorder, as its playback codes them.
//
// The records' times are those of the stretch, or of a recorder whose clock
// was set back while it recorded (DownloadScript::clockBackAfter).
//
// On cue it cuts the connection after n records, paces its rate, sends
// records after TRANS_OFF_REQ before its TRANS_OFF_ACK, ends with
// TRANS_ON_FAIL after n records (or at once), ends with TRANS_ON_DONE after
// n records (short of the size it announced), stops sending after n records
// without ending (the connection and live video go on), or sends every
// record cut to its first half (a whole message the client cannot use).
//
// Threads: the requests arrive on the recorder's session thread; the records
// go out from a thread of its own, which TRANS_OFF_REQ, a new request and
// Stop end.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vidarc::sim {

class CRecorderSim;
class CArchive;
struct Message;

struct DownloadScript {
  int fps = 1;                   // frame records per channel and second
  int64_t cutAfter = -1;         // close the connection after this many records
  int64_t failAfter = -1;        // TRANS_ON_FAIL after this many records (0: at once)
  int failReason = 98;
  uint64_t bytesPerSecond = 0;   // pace (0: as fast as the socket takes)
  int afterOff = 0;              // records still sent after TRANS_OFF_REQ
  int64_t doneAfter = -1;        // TRANS_ON_DONE after this many records
  int64_t stopAfter = -1;        // send nothing more after this many records, until TRANS_OFF_REQ
  bool halfRecords = false;      // each record cut to its first half
  int64_t halfAfter = 0;         // with halfRecords: this many records go whole first
  // The recorder's clock was set back while it recorded the stretch: after
  // this many seconds of it (-1: never) the records' times go back
  // `clockBackBy` seconds and run on from there, as many seconds as the
  // stretch has left.
  int64_t clockBackAfter = -1;
  uint32_t clockBackBy = 0;
};

// One request's body as the recorder reads it.
struct DownloadRange {
  uint32_t channelMask = 0;
  uint8_t typeMask = 0;
  uint32_t start = 0, end = 0;
};
DownloadRange ParseDownloadRange(const std::vector<uint8_t>& body);

class CDownloadSim {
 public:
  CDownloadSim(CRecorderSim& sim, CArchive& archive);
  ~CDownloadSim();
  // Installs TRANS_DATA_REQ and TRANS_OFF_REQ (TRANS_ON_REQ stays with the
  // archive, which asks SizeKB).
  void Attach();
  void Stop();

  DownloadScript& script() { return m_script; }  // change while nothing runs

  // The records of a stretch (TRANS_DATA payloads) in the order sent, and
  // their size in KB rounded up.
  std::vector<std::vector<uint8_t>> Records(const DownloadRange& r);
  uint32_t SizeKB(const DownloadRange& r);
  // Records sent by the last download; whether it is still sending.
  uint64_t RecordsSent() const { return m_sent.load(); }
  bool Sending() const { return m_run.load(); }

 private:
  struct Item {
    bool audio = false;
    int channel = 0;
    int64_t frame = 0;   // archive frame (picture index)
    uint32_t sec = 0, sub = 0;
    uint32_t key = 0;    // the recorded stretch's number
    uint8_t types = 0;
    uint16_t audioMask = 0;
  };
  // Visits the stretch's records in order until `fn` returns false.
  void ForEach(const DownloadRange& r, const std::function<bool(const Item&)>& fn);
  std::vector<uint8_t> Build(const Item& it);
  size_t SizeOf(const Item& it);
  void OnDataRequest(const Message& m);
  void OnOff();
  void Send(DownloadRange r, DownloadScript s);
  bool SendRecord(const std::vector<uint8_t>& rec, uint32_t sec);

  CRecorderSim& m_sim;
  CArchive& m_archive;
  std::mutex m_sizeLock;
  std::vector<size_t> m_frameSizes[16];  // per channel, by picture
  int m_sizesKeyInterval[16] = {};       // the key interval they were measured at
  DownloadScript m_script;
  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::atomic<bool> m_run{false};
  std::atomic<bool> m_off{false};
  std::atomic<bool> m_quit{false};
  std::atomic<uint64_t> m_sent{0};
};

}  // namespace vidarc::sim
