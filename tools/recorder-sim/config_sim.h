#pragma once
// The recorder's side of the configuration exchange: it keeps one whole
// configuration record, serves it for DB_INFO_REQ as DB_INFO_ACK (the
// big-endian CRC-32 of the record, then the record, cut into fragments of
// which the last carries the last-fragment flag), and takes a DB_UPDATE_REQ
// only when its length is the length served, its CRC-32 matches and the
// bytes past the client's 64,512 came back unchanged: then the record is
// replaced for every later request and session and DB_UPDATE_ACK answers;
// otherwise DB_UPDATE_NACK with the refusal reason, and the record stays.
// The configuration notice (DB_CHANGE) carries the record's covert cameras
// and titles, at login and after an accepted update, so that the names the
// panes show and those the Camera name page edits are one.
//
// Threads: the handlers run on the simulator's session thread; tests read
// and change the record and the script from their own thread. Everything is
// behind one lock.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vidarc::sim {

class CRecorderSim;
struct Message;

// The record every profile starts with (records/default.hex).
std::vector<uint8_t> DefaultRecord();

// Record bytes 0 and 1; a record shorter than 2 bytes is lengthened.
void SetRecordVersion(std::vector<uint8_t>& record, uint8_t major, uint8_t minor);

enum class UpdateVerdict { kNone, kAccepted, kBadLength, kBadCrc, kTailChanged };

class CConfigExchange {
 public:
  // The client keeps this many bytes; the rest must come back as it went.
  static constexpr size_t kClientKeeps = 0xFC00;

  explicit CConfigExchange(std::vector<uint8_t> record);

  // Answers DB_INFO_REQ and DB_UPDATE_REQ of `sim` from now on.
  void Attach(CRecorderSim& sim);

  std::vector<uint8_t> Record() const;
  // The DB_CHANGE notice of the record: its 16 covert bytes (record 72-87)
  // at 4 and its 16 camera titles of 32 bytes (record 88-599) at 20; bytes
  // past the record's length are 0. Sent at login and after an accepted
  // update.
  std::vector<uint8_t> ConfigNotice() const;
  static constexpr size_t kConfigNoticeSize = 596;
  static constexpr size_t kCovertOffset = 72;
  static constexpr size_t kTitleOffset = 88;
  void SetRecord(std::vector<uint8_t> record);
  // Camera `c`'s title (0-15, at most 31 characters) and the covert cameras
  // (bit c for camera c) in the record.
  void SetCameraTitle(int c, const std::string& title);
  void SetCovertMask(uint16_t mask);

  // DB_INFO_ACK payload bytes per message (1 to 65535).
  void SetFragmentSize(size_t bytes);
  // The reason a refused DB_UPDATE_REQ is answered with.
  void SetRefusalReason(int reason);
  // Serve the record with a CRC-32 that does not match it.
  void SetCorruptCrc(bool on);
  // Answer DB_INFO_REQ with DB48_INFO_NACK of this reason (0: serve).
  void SetInfoRefusal(int reason);
  // Serve the record without the last-fragment flag on its last fragment:
  // an answer that never ends.
  void SetInfoWithoutLast(bool on);
  // Send the rights notice of the profile between DB_INFO_REQ and its
  // answer, as a recorder does when an administrator changes the account
  // meanwhile.
  void SetRightsBeforeAnswer(bool on);

  int InfoRequests() const;
  int UpdatesAccepted() const;
  int UpdatesRefused() const;
  UpdateVerdict LastVerdict() const;

 private:
  void AnswerInfo(CRecorderSim& sim);
  void AnswerUpdate(CRecorderSim& sim, const Message& m);

  mutable std::mutex m_lock;
  std::vector<uint8_t> m_record;
  size_t m_fragmentSize = 0xFFFF;
  int m_refusalReason = 1;
  bool m_corruptCrc = false;
  bool m_withoutLast = false;
  int m_infoRefusal = 0;
  bool m_rightsFirst = false;
  int m_infoRequests = 0;
  int m_accepted = 0;
  int m_refused = 0;
  UpdateVerdict m_last = UpdateVerdict::kNone;
};

}  // namespace vidarc::sim
