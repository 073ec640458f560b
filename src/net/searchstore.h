#pragma once
// What the connection keeps for the remote search window between its
// openings: the state of the remote playback it started, the last month and
// day (or event) tables the recorder sent, the tables saved for reopening a
// panel during a playback, and the copy of the last log reply. The tables
// stay as the recorder's bytes; the window cuts them into records.
//
// Threads: the receive thread replaces the copies when a reply arrives, the
// user-interface thread reads and saves them. Everything sits under one
// private lock; readers get copies. The teardown frees it all (Clear).
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/playstate.h"

namespace vidarc {

// A Play of the search window: the request and what it leaves behind. The
// main window sends it and turns the recorder's answer into playback.
struct SearchPlayStart {
  uint16_t command = 0;              // PLAY_ON_REQ or EVENT_PLAY_REQ
  std::array<uint8_t, 24> body{};    // the search range, as sent
  RemotePlayState state;             // kept while the playback runs
  bool saveTables = false;           // keep the month and day copies for reopening
};

class CSearchStore {
 public:
  RemotePlayState PlayState() const;
  void SetPlayState(const RemotePlayState& s);
  // Clears the play state and the saved tables (a search of another kind).
  void ClearPlayState();
  void ClearLogCopy();

  // The receive thread's copies of the last replies.
  void SetMonthCopy(std::vector<uint8_t> bytes);
  void SetDayCopy(std::vector<uint8_t> bytes);
  std::vector<uint8_t> MonthCopy() const;
  std::vector<uint8_t> DayCopy() const;
  // Saves the month and day copies for reopening during a playback.
  void SaveTables();
  std::vector<uint8_t> SavedMonths() const;
  std::vector<uint8_t> SavedDays() const;
  // The log reply the window cut last.
  void SetLogCopy(std::vector<uint8_t> bytes);
  std::vector<uint8_t> LogCopy() const;

  // The teardown.
  void Clear();

 private:
  mutable std::mutex m_lock;
  RemotePlayState m_state;
  std::vector<uint8_t> m_month, m_day, m_savedMonth, m_savedDay, m_log;
};

// What the search window asks of the connection besides sending.
class ISearchConnection {
 public:
  virtual ~ISearchConnection() = default;
  virtual CSearchStore& Store() = 0;
  // The channels the window chose last (it stores them when it closes).
  virtual void SetSearchChannelMask(uint32_t mask) = 0;
  // A download runs.
  virtual bool IsTransferOn() const = 0;
  // A Play: records the play state (and the tables to reopen with), marks
  // the play request pending and sends the request. False when it could not
  // be sent.
  virtual bool StartSearchPlay(const SearchPlayStart& start) = 0;
};

// Where the search window's connection comes from (the main window's
// remote playback, which adds a step to an event list's Play): null while
// disconnected.
class ISearchConnections {
 public:
  virtual ~ISearchConnections() = default;
  virtual ISearchConnection* SearchConnection() = 0;
};

}  // namespace vidarc
