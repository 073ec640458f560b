/*
 * Keeps the search window's copies under one mutex, m_lock, which each member holds for its whole
 * body. Setters take their vectors by value and move them in; getters return copies, so callers
 * use the bytes after the lock is released. SaveTables is the only path from the current month and
 * day copies to the saved ones.
 */
#include "net/searchstore.h"

namespace vidarc {

RemotePlayState CSearchStore::PlayState() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_state;
}

void CSearchStore::SetPlayState(const RemotePlayState& s) {
  std::lock_guard<std::mutex> g(m_lock);
  m_state = s;
}

// Leaves the current month, day and log copies in place; only the play state and the tables saved
// for reopening are cleared.
void CSearchStore::ClearPlayState() {
  std::lock_guard<std::mutex> g(m_lock);
  m_state.Clear();
  m_savedMonth.clear();
  m_savedDay.clear();
}

void CSearchStore::ClearLogCopy() {
  std::lock_guard<std::mutex> g(m_lock);
  m_log.clear();
}

void CSearchStore::SetMonthCopy(std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  m_month = std::move(bytes);
}

void CSearchStore::SetDayCopy(std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  m_day = std::move(bytes);
}

std::vector<uint8_t> CSearchStore::MonthCopy() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_month;
}

std::vector<uint8_t> CSearchStore::DayCopy() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_day;
}

// Copies rather than moves, so MonthCopy and DayCopy still return the same bytes afterwards.
void CSearchStore::SaveTables() {
  std::lock_guard<std::mutex> g(m_lock);
  m_savedMonth = m_month;
  m_savedDay = m_day;
}

std::vector<uint8_t> CSearchStore::SavedMonths() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_savedMonth;
}

std::vector<uint8_t> CSearchStore::SavedDays() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_savedDay;
}

void CSearchStore::SetLogCopy(std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  m_log = std::move(bytes);
}

std::vector<uint8_t> CSearchStore::LogCopy() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_log;
}

void CSearchStore::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_state.Clear();
  m_month.clear();
  m_day.clear();
  m_savedMonth.clear();
  m_savedDay.clear();
  m_log.clear();
  // Besides being emptied, the month and day buffers are asked to give back their capacity.
  m_month.shrink_to_fit();
  m_day.shrink_to_fit();
}

}  // namespace vidarc
