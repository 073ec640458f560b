#pragma once
// A wait for one answer of the recorder that has an end. The thread that
// sends the request arms the watch before it marks the exchange pending; the
// receive thread asks it, between messages, whether the wait has run out
// (once: the wait then counts as expired) and tells it when the answer came.
// An answer that comes after its wait ran out is too late: the operator has
// been told that the recorder did not answer.
//
// The recorder's answers carry nothing that names their request, so each
// request that shares a watch arms it with its own number, and an answer is
// taken only for the request it answers: the answer to a request that gave
// up, coming while a newer request of another kind waits, is neither the
// newer one's answer nor a reason to stop waiting for it.
//
// Any thread; the state is behind the watch's own lock.
#include <chrono>
#include <mutex>

namespace vidarc {

class CAnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CAnswerWatch(int limitMs) : m_limitMs(limitMs) {}

  void SetLimit(int ms) {
    std::lock_guard<std::mutex> g(m_lock);
    m_limitMs = ms;
  }

  // A request went out: its answer is awaited from `now`.
  void Arm(Clock::time_point now = Clock::now()) { Arm(0, now); }
  // The same for the request numbered `request` (the watch's owner numbers
  // the requests that share it).
  void Arm(int request, Clock::time_point now = Clock::now()) {
    std::lock_guard<std::mutex> g(m_lock);
    m_state = State::kWaiting;
    m_request = request;
    m_since = now;
  }

  // True once, when the awaited answer has not come within the limit;
  // `request`, when given, receives the number of the request that gave up.
  bool Expire(Clock::time_point now = Clock::now(), int* request = nullptr) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state != State::kWaiting || now - m_since < std::chrono::milliseconds(m_limitMs)) return false;
    m_state = State::kExpired;
    if (request) *request = m_request;
    return true;
  }

  // The answer came: false when its wait had run out (it is too late).
  bool Answered() {
    std::lock_guard<std::mutex> g(m_lock);
    const bool late = m_state == State::kExpired;
    m_state = State::kIdle;
    return !late;
  }

  // Whether the request numbered `request` waits for its answer (for the
  // parts of an answer that comes in pieces).
  bool Awaits(int request) {
    std::lock_guard<std::mutex> g(m_lock);
    return m_state == State::kWaiting && m_request == request;
  }

  // How an answer to the request numbered `request` stands.
  enum class Answer {
    kTaken,    // that request waited for it: the wait ends
    kLate,     // that request's wait had run out: the wait ends, the answer is dropped
    kUnasked,  // that request is not the one armed last: nothing changes
  };
  Answer Take(int request) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state == State::kIdle || m_request != request) return Answer::kUnasked;
    const bool late = m_state == State::kExpired;
    m_state = State::kIdle;
    return late ? Answer::kLate : Answer::kTaken;
  }

 private:
  enum class State { kIdle, kWaiting, kExpired };
  std::mutex m_lock;
  State m_state = State::kIdle;
  Clock::time_point m_since{};
  int m_request = 0;
  int m_limitMs;
};

}  // namespace vidarc
