#pragma once
// A simulated recorder for tests and demonstrations. It listens on
// 127.0.0.1, serves one client at a time, answers HELLO from its own profile
// and accounts, counts keep-alives, records every message it receives and can
// be told to misbehave.
//
// Each command is answered by a handler from a table that callers extend
// (SetHandler), so that further recorder behaviour is added without changing
// the session loop.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/helloinfo.h"
#include "net/protocol.h"

namespace vidarc::sim {

struct Account {
  std::string id;
  std::string password;
};

struct Profile {
  HelloInfo hello;
  std::vector<Account> accounts;
  int byeReasonUnknownUser = 1;   // BYE48 reason for a user the recorder does not know
  int byeReasonWrongPassword = 2; // and for a wrong password
};

// A 16-channel Morvid recorder with one account "admin" / "1234".
Profile DefaultProfile();
// The same recorder under another product number and channel count.
Profile MakeProfile(uint8_t productNumber, uint8_t channels);

struct Message {
  NetHeader header;
  std::vector<uint8_t> payload;
  std::chrono::steady_clock::time_point when;
};

// How the recorder misbehaves; every field can be changed while it runs.
struct Script {
  size_t segmentSize = 0;     // cut everything it sends into pieces of this size (0: whole)
  int segmentGapMs = 0;       // pause between pieces
  bool neverAnswerHello = false;
  bool closeInHelloPayload = false;  // sends half of the hello answer, then closes
  int helloPayloadSize = -1;  // answer size other than 768 (the rest is zero)
  int forceByeReason = 0;     // refuse every login with this reason (0: check accounts)
  std::vector<uint16_t> unknownBeforeHello;  // commands (16 payload bytes) sent before the answer
  int stallBeforeAnswerMs = 0;
};

class CRecorderSim {
 public:
  using Handler = std::function<void(CRecorderSim&, const Message&)>;

  explicit CRecorderSim(Profile profile = DefaultProfile());
  ~CRecorderSim();

  // Listens on 127.0.0.1 at `port` (0: any free port). False when it cannot.
  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return m_port; }

  Profile& profile() { return m_profile; }
  Script& script() { return m_script; }

  // Replaces the answer to one command.
  void SetHandler(uint16_t command, Handler h);

  // ---- Sending to the connected client (from handlers or tests) ----
  bool SendMessage(uint16_t command, const std::vector<uint8_t>& payload = {}, uint32_t params = 0,
                   bool last = false);
  bool SendReason(uint16_t command, int32_t reason);
  bool SendBytes(const std::vector<uint8_t>& bytes);
  // Closes the client's connection (sending side and all).
  void CloseClient();

  // ---- What happened ----
  std::vector<Message> Messages();
  std::vector<Message> MessagesOf(uint16_t command);
  int KeepAliveCount();
  int SessionCount();
  bool ClientConnected();
  // When the client's side was closed (the read that saw it), if it was.
  bool ClientClosedAt(std::chrono::steady_clock::time_point& when);
  // Polls `pred` every 10 ms until it holds or the time runs out.
  bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000);

  // Logs received commands to standard output (the program does).
  void SetVerbose(bool v) { m_verbose = v; }

 private:
  void AcceptLoop();
  void Serve(int client);
  void AnswerHello(const Message& m);
  bool WriteAll(const uint8_t* p, size_t n);

  Profile m_profile;
  Script m_script;
  std::map<uint16_t, Handler> m_handlers;
  std::mutex m_lock;            // messages, handlers, counters
  std::mutex m_sendLock;
  std::vector<Message> m_messages;
  int m_keepAlives = 0;
  int m_sessions = 0;
  bool m_closedSeen = false;
  std::chrono::steady_clock::time_point m_closedAt;

  int m_listen = -1;
  std::atomic<int> m_client{-1};
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  bool m_verbose = false;
};

}  // namespace vidarc::sim
