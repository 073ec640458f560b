/*
 * Turns a status report (kind and code) into a skinned box and acts on the answer. PlanStatusBox
 * maps each kind and code, through a Builder, to one to three lines of resource text and a button
 * set, or to nothing when the pair has no box. ShowStatusBox handles one report from start to end:
 * it disconnects on a lost connection and defers or drops the report while another box is open. It
 * runs the power-off password and confirmation itself, takes a space report only for the kinds
 * that show it, shows the planned box and acts on OK. All state is read through IStatusHost, and
 * connection and rights are checked again after each modal box.
 */
#include "ui/statusbox.h"

#include "ui/skinedit.h"

namespace vidarc {

namespace {

// Collects the lines of one box in order. Id and Line return the builder so calls chain, and With
// sets the buttons and hands back the finished content.
struct Builder {
  const IStatusHost& host;
  StatusBoxContent box;
  Builder& Id(uint32_t id) { return Line(host.Text(id)); }
  Builder& Line(const QString& s) {
    // Every line, whether resource text or formatted, is cut to its first 259 characters here, so
    // no path in PlanStatusBox adds a longer one.
    box.lines.push_back(s.left(259));
    return *this;
  }
  StatusBoxContent With(StatusButtons b) {
    box.buttons = b;
    return box;
  }
};

// The reason lines of kinds 7 and 21, and of kind 3 and 8.
constexpr uint32_t kDbReason[4] = {5084, 5051, 5056, 5074};
constexpr uint32_t kByeReason[8] = {5084, 5082, 5066, 5071, 5057, 5060, 5062, 5073};

}  // namespace

std::optional<StatusBoxContent> PlanStatusBox(const IStatusHost& host, unsigned kind, unsigned code,
                                              const StatusSpace& space) {
  Builder b{host, {}};
  // Read once, before any line is built, so the plan reflects the connection at the moment it is
  // made; ShowStatusBox checks again after the box.
  const bool connected = host.Session().IsConnected();
  switch (kind) {
    case kStatusNoSocket:
      if (code == 0) return b.Id(5080).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusConnectFailed:
      switch (code) {
        case kConnectTimedOut: return b.Id(5087).With(StatusButtons::kOk);
        case kConnectRefused: return b.Id(5053).With(StatusButtons::kOk);
        case kConnectNoAddress: return b.Line(QStringLiteral("Cannot assign requested address!")).With(StatusButtons::kOk);
        case kConnectUnreachable: return b.Line(QStringLiteral("No route to host!")).With(StatusButtons::kOk);
        case kConnectNoHelloAnswer: return b.Line(QStringLiteral("No response to hello!")).With(StatusButtons::kOk);
        case kConnectNameNotFound: return b.Id(5097).Id(5098).With(StatusButtons::kOk);
        // Any other connect code is shown as its number, so an unknown code still gives a box
        // instead of nothing.
        default: return b.Line(QString::asprintf("Connect Error Code = %d", int(code))).With(StatusButtons::kOk);
      }
    case kStatusConnectionLost:
      if (code == kLostReported) return b.Id(5079).With(StatusButtons::kOk);
      if (code == kLostSaveUnanswered) return b.Id(5079).Id(6288).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusGoodbye:
      // Codes 0 to 7 index the eight entries of kByeReason; since code is unsigned, any larger
      // value gives no box.
      if (code <= 7) return b.Id(5079).Id(kByeReason[code]).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusNoData:
      if (code != 0) return std::nullopt;
      // Only while connected with remote play active does the box become a question with OK and
      // Cancel; ShowStatusBox tells the two forms apart by these buttons.
      if (connected && host.RemotePlayActive()) return b.Id(5069).Id(5078).With(StatusButtons::kOkCancel);
      return b.Id(5069).With(StatusButtons::kOk);
    case kStatusRecorderRefused: {
      constexpr uint32_t ids[3] = {5083, 5070, 5065};
      if (code <= 2) return b.Id(ids[code]).With(StatusButtons::kOk);
      return std::nullopt;
    }
    case kStatusRequestRefused: {
      constexpr uint32_t ids[8] = {5083, 5081, 5070, 5054, 5055, 5052, 5092, 5074};
      if (code > 7) return std::nullopt;
      b.Id(ids[code]);
      // Code 5 adds the needed and free sizes only when connected and both are positive. Megabytes
      // are divided by 1024 in integers, so 3500 shows as 3 GByte.
      if (code == 5 && connected && space.need > 0 && space.free > 0) {
        b.Line(QString::asprintf("%s : %d GByte", qPrintable(host.Text(5840)), space.need / 1024));
        b.Line(QString::asprintf("%s : %d GByte", qPrintable(host.Text(5841)), space.free / 1024));
      }
      return b.With(StatusButtons::kOk);
    }
    case kStatusSetupNotSaved:
      if (code <= 3) return b.Id(5075).Id(kDbReason[code]).Id(5078).With(StatusButtons::kOkCancel);
      return std::nullopt;
    case kStatusFirmwareResult: {
      if (code == 5) return b.Id(5064).Id(5077).With(StatusButtons::kOkCancel);
      if (code == kFirmwareResultUnknown) return b.Id(5198).Id(5199).With(StatusButtons::kOk);
      if (code == kFirmwareLateAcceptance) return b.Id(5178).Id(5179).With(StatusButtons::kOk);
      if (code == kFirmwareCancelledUnanswered) return b.Id(5176).Id(5177).With(StatusButtons::kOk);
      // Entry 5 is zero and gives no box here, but code 5 has already returned as the question
      // above; codes 7 to 9 also return before this table.
      constexpr int reason[7] = {5084, 5089, 5072, 5059, 5058, 0, 5088};
      if (code <= 6 && reason[code]) return b.Id(5063).Id(uint32_t(reason[code])).With(StatusButtons::kOk);
      return std::nullopt;
    }
    case kStatusSetupDamaged:
      if (code == kSetupCrcFailed) return b.Id(5050).With(StatusButtons::kOk);
      if (code == kSetupTooShort) return b.Id(5105).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusSetupSaved:
      if (code == 0) return b.Id(5076).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusFirmwareFound:
      if (code == kFirmwareNewer) return b.Id(5067).With(StatusButtons::kOkCancel);
      if (code == kFirmwareNone) return b.Id(5068).With(StatusButtons::kCancel);
      return std::nullopt;
    case kStatusAudioRefused:
      if (code == 0) return b.Id(5085).With(StatusButtons::kOk);
      if (code == 1) return b.Id(5086).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusDiskSpace:
      if (code != 0) return std::nullopt;
      b.Id(5061);
      if (connected && space.need > 0 && space.free > 0) {
        // Unlike the refused request's sizes, these keep one decimal: 3500 megabytes gives 3500 /
        // 1024.0 = 3.418, printed as "   3.4" in a six-wide field.
        b.Line(QString::asprintf("%s : %6.1f GByte", qPrintable(host.Text(5840)), space.need / 1024.0));
        b.Line(QString::asprintf("%s : %6.1f GByte", qPrintable(host.Text(5841)), space.free / 1024.0));
      }
      return b.With(StatusButtons::kOk);
    case kStatusRecordingOn:
      if (code == 0) return b.Id(5090).Id(5091).With(StatusButtons::kOkCancel);
      return std::nullopt;
    case kStatusNoRight:
      if (code == 0) return b.Id(5093).With(StatusButtons::kCancel);
      return std::nullopt;
    case kStatusFactorySettings:
      if (code == 0) return b.Id(5821).Id(5822).Id(5823).With(StatusButtons::kOkCancel);
      return std::nullopt;
    case kStatusNoRecordings:
      if (code == 0) return b.Id(5069).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusBookmarksFull:
      if (code == 0) return b.Id(6065).With(StatusButtons::kOk);
      if (code == 1) return b.Id(6066).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusVersion: {
      auto v = host.FileVersion();
      return b.Id(5410).Line(QString::asprintf(" %d.%d.%d.%d", v[0], v[1], v[2], v[3])).With(StatusButtons::kOk);
    }
    case kStatusRelayRefused:
      if (code <= 3) return b.Id(kDbReason[code]).Id(5078).With(StatusButtons::kOkCancel);
      return std::nullopt;
    case kStatusCopyEnded:
      // Codes 1-5 of a copy's end, texts 6151-6155.
      if (code >= 1 && code <= 5) return b.Id(6151 + code - 1).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusPrintFailed:
      // Code 0 gives text 6156 and code 1 gives 6157.
      if (code <= 1) return b.Id(6156 + code).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusNoAnswer:
      if (code == kNoAnswerSetup) return b.Id(5087).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusSetupNotSent:
      if (code == kSetupConnectionOrRightGone) return b.Id(5094).Id(5096).With(StatusButtons::kOk);
      if (code == kSetupTooLarge) return b.Id(5095).Id(5096).With(StatusButtons::kOk);
      return std::nullopt;
    case kStatusRefusedReason:
      // The code is read as a signed 16-bit number and put into the text's placeholder: code 65535
      // shows as -1, code 12 as 12.
      return b.Id(5083).Line(host.Text(5099).arg(int(int16_t(uint16_t(code))))).With(StatusButtons::kOk);
    case kStatusFirmwareWriteWait:
      return b.Id(5063).Line(host.Text(5195).arg(code)).Id(5196).With(StatusButtons::kOk);
    default:
      return std::nullopt;  // 20 is the password prompt; 22 and 23 belong to the local windows
  }
}

// Compares kind against a fixed list of four kinds; any other kind, including an unknown one, is
// not kept.
bool KeptBehindOpenBox(unsigned kind) {
  constexpr unsigned kKept[] = {kStatusNoAnswer, kStatusSetupNotSent, kStatusFirmwareResult, kStatusFirmwareWriteWait};
  for (unsigned k : kKept)
    if (k == kind) return true;
  return false;
}

void ShowStatusBox(IStatusHost& host, unsigned kind, unsigned code) {
  if (kind == kStatusConnectionLost) host.Disconnect();  // even when the box is dropped below
  // A refused setup is kept only while its box may still ask to send it
  // again.
  auto dropRefusedSetup = [&host, kind] {
    if (kind == kStatusSetupNotSaved) host.DropDbUpdate();
  };
  // While another box is open, this report gets no box of its own. A kept kind is queued for
  // later, any other is dropped, and a refused setup is forgotten because nothing will offer to
  // send it.
  if (host.BoxOpen()) {
    if (KeptBehindOpenBox(kind))
      host.ShowAfterBox(kind, code);
    else
      dropRefusedSetup();
    return;
  }
  // Both lambdas ask the session on every call instead of capturing a value, so each check after a
  // modal box sees the state as it is then.
  auto live = [&host] { return host.Session().IsConnected() && host.Session().IsLoggedIn(); };
  auto right = [&host](int row) { return host.Session().HasRight(row); };

  if (kind == kStatusSystemOff) {
    // Power-off bypasses PlanStatusBox. It needs a login and the reboot right, then a matching
    // password, then OK on a confirmation, checked in that order.
    if (!live()) return;
    if (!right(kRightReboot)) {
      host.PostStatus(kStatusNoRight, 0);
      return;
    }
    std::optional<QString> typed = host.RunPasswordPrompt();
    // The typed password goes however this ends.
    struct Wipe {
      std::optional<QString>& text;
      ~Wipe() {
        if (text) WipeText(*text);
      }
    } wipe{typed};
    // The prompt is modal, so the connection and the right are checked again after it; Cancel
    // leaves no text and ends here with nothing to wipe.
    if (!typed || !live()) return;
    if (!right(kRightReboot)) {
      host.PostStatus(kStatusNoRight, 0);
      return;
    }
    const bool matches = host.PasswordMatches(*typed);
    // The question that follows may stay open for long: the typed password
    // goes now, not when it ends.
    WipeText(*typed);
    // Resetting after the wipe leaves Wipe's destructor nothing to do on the returns below.
    typed.reset();
    if (!matches) return;
    StatusBoxContent confirm;
    confirm.lines.push_back(host.Text(5077));
    confirm.buttons = StatusButtons::kOkCancel;
    // Reboot is sent only if the confirmation got OK and the session is still connected and logged
    // in once it has closed.
    if (host.RunBox(confirm) && live()) host.SendReboot();
    return;
  }

  // The two sizes of a space report are used once: the report is taken
  // for the box that shows it.
  StatusSpace space;
  // Only a refused request with code 5 and the disk-space kind show sizes, and only while
  // connected. So the report is taken, and thereby cleared, just in those cases; otherwise both
  // sizes stay zero and no size lines appear.
  if (((kind == kStatusRequestRefused && code == 5) || kind == kStatusDiskSpace) && host.Session().IsConnected())
    space = host.TakeSpaceReport();
  std::optional<StatusBoxContent> box = PlanStatusBox(host, kind, code, space);
  // No box exists for this kind and code: the report ends here, and a refused setup that cannot be
  // asked about is forgotten.
  if (!box) {
    dropRefusedSetup();
    return;
  }
  // Taken from the planned buttons, because whether the no-data box was the remote-play question
  // depends on the state at planning time, which may differ once the box closes.
  const bool wasRemotePlayQuestion = kind == kStatusNoData && box->buttons == StatusButtons::kOkCancel;
  // A box with only Cancel never answers OK.
  const bool ok = host.RunBox(*box) && box->buttons != StatusButtons::kCancel;

  switch (kind) {
    case kStatusNoData:
      if (!wasRemotePlayQuestion) break;
      // OK opens the remote search; Cancel clears the remote play state, but only while still
      // connected.
      if (ok)
        host.OpenRemoteSearch();
      else if (host.Session().IsConnected())
        host.ClearRemotePlayState();
      break;
    case kStatusSetupNotSaved:
      // OK sends the kept setup only while still logged in; Cancel, or a session that has gone
      // meanwhile, forgets it.
      if (ok && live())
        host.SendDbUpdate();
      else
        dropRefusedSetup();
      break;
    case kStatusFirmwareResult:
      // Code 5 is the only firmware result planned as a question; its OK leads to a reboot, which
      // needs the reboot right as checked after the box.
      if (code == 5 && ok && live()) {
        if (right(kRightReboot))
          host.SendReboot();
        else
          host.PostStatus(kStatusNoRight, 0);
      }
      break;
    case kStatusFirmwareFound:
      // The firmware dialog runs only on OK, with a live session, no pending database request and
      // a dialog present.
      if (ok && live() && !host.Session().IsDbRequestPending() && host.HasFirmwareDialog()) host.RunFirmwareDialog();
      // The dialog goes whether or not the connection is still there.
      if (host.HasFirmwareDialog()) host.DeleteFirmwareDialog();
      break;
    case kStatusRecordingOn:
      if (ok && live()) host.SendDbInit();
      break;
    case kStatusFactorySettings:
      if (ok && live()) {
        // If recording is off, the init is sent at once. If it is on, the recording-on question is
        // posted, but only with the record right; otherwise the no-right box is posted.
        if (!host.Session().IsRecordOn())
          host.SendDbInit();
        else if (right(kRightRecord))
          host.PostStatus(kStatusRecordingOn, 0);
        else
          host.PostStatus(kStatusNoRight, 0);
      }
      break;
    case kStatusRelayRefused:
      if (ok && live()) host.OnRelay();
      break;
    default:
      break;
  }
}

}  // namespace vidarc
