#pragma once
// The firmware request of a connection: the one FW_UPDATE_REQ that waits
// for the recorder, from its sending to the recorder's last word about it
// (refused, or the image written or failed). It belongs to the connection,
// not to the firmware dialog: a recorder that still writes an image when
// the dialog closes still writes it when the dialog is opened again, and
// no second request may reach it meanwhile. So while a request waits,
// Send refuses another, whatever the dialog does, until the recorder's
// answer or the end of the connection.
//
// The recorder's answers name no request: each is taken only for the one
// request that waits, and only at the step it answers (FirmwareAnswerRule
// below); anything else is read and dropped. A taken answer goes to the
// firmware dialog when one is open; with none open, a word that the image
// was written or failed is told in a status box. A wait that runs out (for
// the acceptance, the whole image's confirmation or its writing, each with
// its limit) is told once (FirmwareExpiryRule below), to the dialog or in a
// box, but the request still waits: a late answer lands where an answer
// would.
//
// A request whose image will not come (an image cut short, or a send the
// dialog gave up) is abandoned: the recorder may wait for the rest, so
// nothing more is asked while this connection lasts. An acceptance that no
// dialog will send an image for (Stop or Escape before it came, or no
// dialog open) would leave the recorder waiting for an image without end:
// the connection ends, so that the recorder drops the request, and a box
// says why; after a new login the next request goes out.
//
// A request given up before its acceptance, or abandoned, is not released
// for another to go out: the recorder's late acceptance of it would be
// taken for the other's, and the recorder would get the wrong part's image.
// It holds every other part back until the recorder's word or the end of
// the connection (FirmwareRequestHeld), and the operator is told so: the
// acceptance's wait runs on after it was given up and, when it runs out, a
// box says that the recorder has not answered a cancelled upgrade and that
// nothing else goes until it does or a new login; a dialog opened
// meanwhile says so in its status line.
//
// The connection remembers each part's last answer (written, failed,
// refused) for as long as it lasts, so that a dialog opened again shows it
// and does not send a part that was written again. When the connection
// ends, the request that waits ends with it and says so: to the dialog, or,
// with none open, in a box when the recorder had the whole image and its
// result will now never be known.
//
// Threads: the dialog's commands (Send, ImageSent, Withdraw, the limits)
// run on the user-interface thread; the answers and ExpireWait on the
// receive thread; ConnectionEnded on the user-interface thread once the
// receive thread has ended. The state is private, behind m_lock; a sink is
// posted to outside it.
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "net/commandtable.h"
#include "net/firmware.h"
#include "net/netlink.h"

namespace vidarc {

// Where the connection's firmware request stands.
enum class FwStage {
  kNone,       // no request waits
  kAccept,     // FW_UPDATE_REQ went out: the recorder is to accept or refuse it
  kImage,      // accepted: the image goes out, the recorder is to confirm it whole
  kWriting,    // the recorder has the whole image and writes it
  kAbandoned,  // accepted, but its image will not come: nothing more goes out
};

struct FwRequestState {
  FwStage stage = FwStage::kNone;
  int type = -1;           // the part asked for
  uint32_t version = 0;    // the version of the image asked for
  bool withdrawn = false;  // Stop or the dialog's end: an acceptance starts nothing
  bool sentWhole = false;  // the whole image went into the socket
  bool overdue = false;    // the answer awaited now did not come in its time
  int waitMs = 0;          // the wait for it (0: none)
};

// What one of the recorder's firmware answers does to the request.
struct FwAnswerAction {
  bool taken = false;            // it answers the waiting request at its step
  FwStage next = FwStage::kNone;  // the stage after it (when taken)
  // With no dialog open: the status box that tells it (kind 0: none).
  int boxKind = 0;
  int boxCode = 0;
  // The recorder waits for an image that no dialog will send: the
  // connection ends and the box above is shown, dialog or not.
  bool endConnection = false;
};
FwAnswerAction FirmwareAnswerRule(const FwRequestState& s, uint16_t command);

// What a wait for the recorder's answer that ran out does to the request,
// and who is told.
struct FwExpiryAction {
  FwStage next = FwStage::kNone;  // the stage after it
  // The open dialog is told (WM_FW_ANSWER_OVERDUE with the stage); with
  // none open, or when the dialog is not told, the box below.
  bool toDialog = false;
  int boxKind = 0;  // kind 0: no box
  int boxCode = 0;
};
FwExpiryAction FirmwareExpiryRule(const FwRequestState& s);

// A request that no dialog carries on any more and that still waits for
// the recorder's word (given up before its acceptance, or abandoned): no
// other part may be asked for until the word comes or the connection ends.
bool FirmwareRequestHeld(const FwRequestState& s);

// The recorder's last answer about a part on this connection.
struct FwPartResult {
  uint16_t answer = 0;   // FW_UPDATE_DONE, FW_UPDATE_FAIL, FW_DATA_RX_FAIL or FW_UPDATE_NACK (0: none)
  int reason = 0;        // the reason of a refusal or failure
  uint32_t version = 0;  // the version of the image it answered
};

// wParam of WM_FW_CONNECTION_ENDED: how the request stood when the
// connection ended.
enum FwConnectionEnd : int {
  kFwEndedIdle = 0,         // no request waited
  kFwEndedNotSent = 1,      // a request waited whose image the recorder did not have whole (or was given up)
  kFwEndedResultUnknown = 2,  // the recorder had (or may have had) the whole image: its result will not be known
};

class CFirmwareRequest {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CFirmwareRequest(INetLink& link) : m_link(link) {}
  CFirmwareRequest(const CFirmwareRequest&) = delete;
  CFirmwareRequest& operator=(const CFirmwareRequest&) = delete;

  void Register(CCommandTable& table);

  // ---- The firmware dialog (user-interface thread) ----
  // Asks the recorder to take the image of part `type`: false, and nothing
  // sent, while another request waits (or the send failed).
  bool Send(int type, const std::array<uint8_t, kFwRequestSize>& body);
  // The whole accepted image went into the socket: the recorder is to
  // confirm it.
  void ImageSent();
  // The dialog gives the request up (Stop, its end, an image cut short): an
  // acceptance still to come starts nothing (its wait runs on, so that the
  // operator hears when it did not come), and an accepted image that did
  // not go out whole will not come. A request that is being written goes
  // on.
  void Withdraw();
  FwRequestState State() const;
  bool Waiting() const { return State().stage != FwStage::kNone; }
  // The recorder's last answer about part `type` on this connection.
  FwPartResult Result(int type) const;

  // How long the recorder may take to accept a request, to confirm the
  // whole image and to write it, before the operator is told. The writing
  // of a large image takes minutes; its wait is the operator's local
  // setting.
  struct AnswerLimits {
    int acceptMs = 60000;
    int imageMs = 60000;
    int writeMs = 900 * 1000;
  };
  void SetAnswerLimits(const AnswerLimits& limits);
  AnswerLimits Limits() const;
  void SetWriteWaitSeconds(int seconds);

  // ---- The receive thread, between messages ----
  // Tells a wait that ran out, once.
  void ExpireWait(Clock::time_point now = Clock::now());

  // ---- The connection's teardown, after the receive thread ended ----
  // The request that waits ends, and says so: the dialog hears of it
  // (WM_FW_CONNECTION_ENDED, FwConnectionEnd), or, with none open, a box
  // says that a part was being written whose result will not be known.
  void ConnectionEnded();

 private:
  bool RecvFn_FirmwareReply(const NetHeader& h);
  // Under m_lock: the wait for the next answer starts (0: no wait).
  void AwaitLocked(int limitMs, Clock::time_point now = Clock::now());

  INetLink& m_link;
  mutable std::mutex m_lock;
  FwRequestState m_state;
  std::array<FwPartResult, 20> m_results{};  // by part type
  AnswerLimits m_limits;
  bool m_bWaiting = false;  // a wait with a deadline runs
  Clock::time_point m_deadline{};
};

}  // namespace vidarc
