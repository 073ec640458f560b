// The simulated recorder as a program.
//   recorder-sim [--port N] [--product N] [--channels N] [--account ID:PASSWORD]
//                [--refuse REASON] [--never-answer] [--size WxH] [--fps N]
//                [--fragment BYTES] [--no-audio] [--live-nack REASON] [--camera-h264]
//                [--silent-after FRAMES] [--junk-before-hello BYTES]
//                [--record FILE] [--record-version MAJOR.MINOR] [--record-length BYTES]
//                [--seed N] [--today YYYY-MM-DD] [--write-images DIR]
//                [--ptz-channels MASK] [--listen-nack REASON] [--audio-always]
//                [--mail-nack REASON] [--play-fps N] [--play-seconds N]
//                [--play-key-interval N]
//                [--time-port N [--client-time-settings]] [--db-init-nack REASON]
//                [--log-record-size BYTES] [--status-16]
//                [--download-stop-after RECORDS] [--download-done-after RECORDS]
//                [--download-half-records [--download-half-after RECORDS]]
//                [--download-clock-back SECONDS --download-clock-back-after SECONDS]
//                [--no-db-info] [--db-info-no-last]
//                [--fw-no-confirm] [--fw-no-update-done] [--fw-stop-reading-after MESSAGES]
//                [--db-info-late MS] [--db-update-late MS] [--no-db-update-answer]
//                [--fw-write-seconds SECONDS] [--fw-cut-while-writing SECONDS]
//                [--fw-accept-late SECONDS] [--fw-no-accept]
// Without options: a 16-channel Morvid recorder on port 2000 with the account
// admin / 1234, streaming H.264. Product numbers 0 and 1 make a Kestra
// recorder, which streams MPEG-4. The configuration record it serves is the
// built-in one (records/default.hex) or a sparse hex file (--record), with
// its version bytes and length changed on request; an accepted update
// replaces it until the program ends. At login it sends the camera names,
// the account's rights, the recording state and the relay state; recording
// and the relay switch on request. Without --account its login accounts and
// rights notices are those of its record, and DB_INIT_REQ returns the record
// to the one it started with. --time-port N also serves the RFC 868 time
// protocol on 127.0.0.1:N for the client's city clock; with
// --client-time-settings it points the client's time settings at it while
// the operator has set none of them. --write-images DIR writes firmware images
// newer than its parts into DIR (the client's Upgrade folder) and goes on.
// --play-key-interval N codes its archive's pictures (played back and
// downloaded) with a key frame every N, predicted pictures between.
// Its log holds an entry of every type and sub-type, sent with records of
// --log-record-size bytes (256 by default); its status reply has 28 bytes
// (four extra disks) or, with --status-16, 16.
// It misbehaves on request: a download stops sending after n records (the
// connection and live video go on), ends with TRANS_ON_DONE after n records
// short of its announced size, or sends every record (after the first n) cut
// in half, or sends a stretch recorded while its clock was set back (after
// --download-clock-back-after seconds of it, the times go back
// --download-clock-back seconds); DB_INFO_REQ gets no answer, or one whose last fragment lacks its
// flag, or its answer MS late; DB_UPDATE_REQ gets no answer, or its answer MS
// late (late answers keep what the client asks meanwhile waiting behind
// them); a firmware image
// gets neither FW_DATA_RX_DONE nor FW_UPDATE_DONE, or no FW_UPDATE_DONE, or the
// recorder stops reading after n of its FW_DATA messages, or writes each
// image for n seconds before FW_UPDATE_DONE, or cuts the connection n
// seconds into writing an image (never answering it); FW_UPDATE_REQ is
// accepted n seconds late, or neither accepted nor refused.
#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "archive_sim.h"
#include "download_sim.h"
#include "config_sim.h"
#include "platform/registry.h"
#include "play_sim.h"
#include "firmware_sim.h"
#include "ptz_sim.h"
#include "recorder_sim.h"
#include "setup/system/systemsettings.h"
#include "sparsehex.h"
#include "system_sim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage(const char* self, FILE* to = stderr) {
  std::fprintf(to,
               "usage: %s [--port N] [--product N] [--channels N] [--account ID:PASSWORD]\n"
               "          [--refuse REASON] [--login-refusal REASON] [--never-answer] [--size WxH] [--fps N]\n"
               "          [--fragment BYTES] [--no-audio] [--live-nack REASON] [--camera-h264]\n"
               "          [--silent-after FRAMES] [--junk-before-hello BYTES]\n"
               "          [--record FILE] [--record-version MAJOR.MINOR] [--record-length BYTES]\n"
               "          [--seed N] [--today YYYY-MM-DD] [--write-images DIR]\n"
               "          [--ptz-channels MASK] [--listen-nack REASON] [--audio-always]\n"
               "          [--mail-nack REASON] [--play-fps N] [--play-seconds N]\n"
               "          [--play-key-interval N]\n"
               "          [--time-port N [--client-time-settings]] [--db-init-nack REASON]\n"
               "          [--download-rate KB_PER_SECOND] [--log-record-size BYTES] [--status-16]\n"
               "          [--download-stop-after RECORDS] [--download-done-after RECORDS]\n"
               "          [--download-half-records [--download-half-after RECORDS]]\n"
               "          [--download-clock-back SECONDS --download-clock-back-after SECONDS]\n"
               "          [--no-db-info] [--db-info-no-last]\n"
               "          [--fw-no-confirm] [--fw-no-update-done] [--fw-stop-reading-after MESSAGES]\n"
               "          [--fw-write-seconds SECONDS] [--fw-cut-while-writing SECONDS]\n"
               "          [--fw-accept-late SECONDS] [--fw-no-accept]\n"
               "          [--db-info-late MS] [--db-update-late MS] [--no-db-update-answer]\n"
               "A login with an unknown user ID or a wrong password is refused with the\n"
               "goodbye's reason %d (the login was refused); --login-refusal REASON refuses\n"
               "it with another: 1 reason unknown, 2 another user logged in with the account,\n"
               "3 shutting down, 33 restarting, 35 too many users, 36 account removed,\n"
               "37 no right, -2 firmware being upgraded. --refuse REASON refuses every login.\n",
               self, vidarc::sim::kByeLoginRefused);
  return to == stdout ? 0 : 2;
}

bool Number(const char* text, int lo, int hi, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 2000, product = 8, channels = 16, refuse = 0, junkBytes = 0;
  int loginRefusal = vidarc::sim::kByeLoginRefused;
  bool neverAnswer = false;
  vidarc::sim::LiveConfig live;
  int logRecordSize = 256;
  bool status16 = false;
  int playFps = 0;  // the archive's pictures a second (0: its default)
  int playSeconds = 0;  // the archive's length from its first second (0: its default)
  int playKeyInterval = 0;  // a key frame every this many of its pictures (0: every one)
  // The archive's "today" is the PC's date unless given.
  vidarc::sim::ArchiveOptions archive;
  int downloadRateKB = 2048;
  {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    archive.year = std::clamp(tm.tm_year + 1900, 2001, 2037);
    archive.month = tm.tm_mon + 1;
    archive.day = tm.tm_mday;
  }
  std::string account, recordFile, imageDir;
  int recordMajor = -1, recordMinor = -1, recordLength = -1;
  int ptzChannels = 0x0001, listenNack = 0, mailNack = 0, timePort = 0, dbInitNack = 0;
  bool clientTimeSettings = false;
  int downloadStopAfter = -1, downloadDoneAfter = -1, downloadHalfAfter = 0, fwWriteSeconds = 0, fwStopReadingAfter = 0;
  int fwCutWhileWriting = -1, fwAcceptLate = 0;
  int downloadClockBack = 0, downloadClockBackAfter = -1;
  bool downloadHalf = false, noDbInfo = false, dbInfoNoLast = false, fwNoConfirm = false, fwNoUpdateDone = false;
  bool fwNoAccept = false;
  int dbInfoLateMs = 0, dbUpdateLateMs = 0;
  bool noDbUpdateAnswer = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--port" && hasValue) {
      if (!Number(argv[++i], 0, 65535, port)) return Usage(argv[0]);
    } else if (a == "--product" && hasValue) {
      if (!Number(argv[++i], 0, 255, product)) return Usage(argv[0]);
    } else if (a == "--channels" && hasValue) {
      if (!Number(argv[++i], 0, 255, channels)) return Usage(argv[0]);
    } else if (a == "--help") {
      return Usage(argv[0], stdout);
    } else if (a == "--refuse" && hasValue) {
      if (!Number(argv[++i], -1000, 1000, refuse)) return Usage(argv[0]);
    } else if (a == "--login-refusal" && hasValue) {
      if (!Number(argv[++i], -1000, 1000, loginRefusal) || loginRefusal == 0) return Usage(argv[0]);
    } else if (a == "--account" && hasValue) {
      account = argv[++i];
      if (account.find(':') == std::string::npos) return Usage(argv[0]);
    } else if (a == "--size" && hasValue) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 720 || h > 576 || w % 16 ||
          h % 16)
        return Usage(argv[0]);
      live.width = w;
      live.height = h;
    } else if (a == "--fps" && hasValue) {
      if (!Number(argv[++i], 1, 60, live.fps)) return Usage(argv[0]);
    } else if (a == "--fragment" && hasValue) {
      int f = 0;
      if (!Number(argv[++i], 64, 65535, f)) return Usage(argv[0]);
      live.fragmentSize = size_t(f);
    } else if (a == "--play-fps" && hasValue) {
      if (!Number(argv[++i], 1, 60, playFps)) return Usage(argv[0]);
    } else if (a == "--play-seconds" && hasValue) {
      if (!Number(argv[++i], 1, 100000000, playSeconds)) return Usage(argv[0]);
    } else if (a == "--play-key-interval" && hasValue) {
      if (!Number(argv[++i], 1, 1000, playKeyInterval)) return Usage(argv[0]);
    } else if (a == "--camera-h264") {
      live.cameraH264 = true;  // H.264 at a camera's bit rate instead of lossless
    } else if (a == "--audio-always") {
      live.audioOn = true;  // audio flows without AUDIO_ONOFF_REQ
    } else if (a == "--no-audio") {
      live.audioMask = 0;
    } else if (a == "--live-nack" && hasValue) {
      if (!Number(argv[++i], -1000, 1000, live.nackReason)) return Usage(argv[0]);
    } else if (a == "--record" && hasValue) {
      recordFile = argv[++i];
    } else if (a == "--record-version" && hasValue) {
      char dot = 0, extra = 0;
      if (std::sscanf(argv[++i], "%d%c%d%c", &recordMajor, &dot, &recordMinor, &extra) != 3 || dot != '.' ||
          recordMajor < 0 || recordMajor > 255 || recordMinor < 0 || recordMinor > 255)
        return Usage(argv[0]);
    } else if (a == "--record-length" && hasValue) {
      if (!Number(argv[++i], 0, int(vidarc::sim::kSparseHexMaxLength), recordLength)) return Usage(argv[0]);
    } else if (a == "--download-rate" && hasValue) {
      if (!Number(argv[++i], 1, 1000000, downloadRateKB)) return Usage(argv[0]);
    } else if (a == "--seed" && hasValue) {
      int seed = 0;
      if (!Number(argv[++i], 1, 1000000000, seed)) return Usage(argv[0]);
      archive.seed = uint32_t(seed);
    } else if (a == "--today" && hasValue) {
      char extra = 0;
      if (std::sscanf(argv[++i], "%d-%d-%d%c", &archive.year, &archive.month, &archive.day, &extra) != 3 ||
          archive.year < 2001 || archive.year > 2037 || archive.month < 1 || archive.month > 12 || archive.day < 1 ||
          archive.day > 31)
        return Usage(argv[0]);
    } else if (a == "--write-images" && hasValue) {
      imageDir = argv[++i];
    } else if (a == "--ptz-channels" && hasValue) {
      if (!Number(argv[++i], 0, 0xFFFF, ptzChannels)) return Usage(argv[0]);
    } else if (a == "--listen-nack" && hasValue) {
      if (!Number(argv[++i], 0, 1000, listenNack)) return Usage(argv[0]);
    } else if (a == "--mail-nack" && hasValue) {
      // Test mails are refused with this reason instead of answered.
      if (!Number(argv[++i], -1000, 1000, mailNack)) return Usage(argv[0]);
    } else if (a == "--time-port" && hasValue) {
      if (!Number(argv[++i], 1, 65535, timePort)) return Usage(argv[0]);
    } else if (a == "--client-time-settings") {
      clientTimeSettings = true;
    } else if (a == "--db-init-nack" && hasValue) {
      if (!Number(argv[++i], 1, 1000, dbInitNack)) return Usage(argv[0]);
    } else if (a == "--silent-after" && hasValue) {
      // Live video stops after this many frame periods; the connection stays open.
      if (!Number(argv[++i], 1, 1000000, live.silentAfterTicks)) return Usage(argv[0]);
    } else if (a == "--junk-before-hello" && hasValue) {
      if (!Number(argv[++i], 1, 65536, junkBytes)) return Usage(argv[0]);
    } else if (a == "--log-record-size" && hasValue) {
      if (!Number(argv[++i], 0, 4096, logRecordSize)) return Usage(argv[0]);
    } else if (a == "--status-16") {
      status16 = true;
    } else if (a == "--download-stop-after" && hasValue) {
      if (!Number(argv[++i], 0, 100000000, downloadStopAfter)) return Usage(argv[0]);
    } else if (a == "--download-done-after" && hasValue) {
      if (!Number(argv[++i], 1, 100000000, downloadDoneAfter)) return Usage(argv[0]);
    } else if (a == "--download-half-after" && hasValue) {
      if (!Number(argv[++i], 0, 1000000, downloadHalfAfter)) return Usage(argv[0]);
    } else if (a == "--download-clock-back" && hasValue) {
      if (!Number(argv[++i], 1, 100000000, downloadClockBack)) return Usage(argv[0]);
    } else if (a == "--download-clock-back-after" && hasValue) {
      if (!Number(argv[++i], 0, 100000000, downloadClockBackAfter)) return Usage(argv[0]);
    } else if (a == "--download-half-records") {
      downloadHalf = true;
    } else if (a == "--no-db-info") {
      noDbInfo = true;
    } else if (a == "--db-info-no-last") {
      dbInfoNoLast = true;
    } else if (a == "--db-info-late" && hasValue) {
      if (!Number(argv[++i], 1, 3600000, dbInfoLateMs)) return Usage(argv[0]);
    } else if (a == "--db-update-late" && hasValue) {
      if (!Number(argv[++i], 1, 3600000, dbUpdateLateMs)) return Usage(argv[0]);
    } else if (a == "--no-db-update-answer") {
      noDbUpdateAnswer = true;
    } else if (a == "--fw-no-confirm") {
      fwNoConfirm = true;
    } else if (a == "--fw-no-update-done") {
      fwNoUpdateDone = true;
    } else if (a == "--fw-stop-reading-after" && hasValue) {
      if (!Number(argv[++i], 1, 1000000, fwStopReadingAfter)) return Usage(argv[0]);
    } else if (a == "--fw-write-seconds" && hasValue) {
      if (!Number(argv[++i], 0, 86400, fwWriteSeconds)) return Usage(argv[0]);
    } else if (a == "--fw-cut-while-writing" && hasValue) {
      if (!Number(argv[++i], 0, 86400, fwCutWhileWriting)) return Usage(argv[0]);
    } else if (a == "--fw-accept-late" && hasValue) {
      if (!Number(argv[++i], 1, 3600, fwAcceptLate)) return Usage(argv[0]);
    } else if (a == "--fw-no-accept") {
      fwNoAccept = true;
    } else if (a == "--never-answer") {
      neverAnswer = true;
    } else {
      return Usage(argv[0]);
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  vidarc::sim::Profile profile = vidarc::sim::MakeProfile(uint8_t(product), uint8_t(channels));
  profile.byeReasonUnknownUser = loginRefusal;
  profile.byeReasonWrongPassword = loginRefusal;
  if (!recordFile.empty()) {
    std::string error;
    if (!vidarc::sim::LoadSparseHexFile(recordFile, profile.record, error)) {
      std::fprintf(stderr, "recorder-sim: %s\n", error.c_str());
      return 1;
    }
  }
  if (recordMajor >= 0) vidarc::sim::SetRecordVersion(profile.record, uint8_t(recordMajor), uint8_t(recordMinor));
  if (recordLength >= 0) profile.record.resize(size_t(recordLength), 0);
  archive.channels = profile.hello.channel_num;
  vidarc::sim::CArchive recorded(archive);
  profile.noticesAtLogin = true;
  profile.accountsFromRecord = account.empty();
  profile.dbInitRefusal = dbInitNack;
  vidarc::sim::CRecorderSim sim(std::move(profile));
  recorded.Install(sim);
  // Downloads go out at a rate an operator can watch on the progress strip.
  recorded.download()->script().bytesPerSecond = uint64_t(downloadRateKB) * 1024;
  recorded.download()->script().stopAfter = downloadStopAfter;
  recorded.download()->script().doneAfter = downloadDoneAfter;
  recorded.download()->script().halfRecords = downloadHalf;
  recorded.download()->script().halfAfter = downloadHalfAfter;
  recorded.download()->script().clockBackAfter = downloadClockBack ? downloadClockBackAfter : -1;
  recorded.download()->script().clockBackBy = uint32_t(downloadClockBack);
  recorded.script().logRecordSize = size_t(logRecordSize);
  recorded.script().statusExtraDisks = !status16;
  if (!account.empty()) {
    size_t colon = account.find(':');
    sim.profile().accounts = {{account.substr(0, colon), account.substr(colon + 1)}};
  }
  sim.profile().testMailRefusal = mailNack;
  sim.script().forceByeReason = refuse;
  sim.script().neverAnswerHello = neverAnswer;
  sim.script().answerDbInfo = !noDbInfo;
  sim.config().SetInfoWithoutLast(dbInfoNoLast);
  using Timing = vidarc::sim::CRecorderSim::AnswerTiming;
  if (dbInfoLateMs > 0) sim.SetAnswerTiming(vidarc::DB_INFO_REQ, Timing::kLate, dbInfoLateMs);
  if (dbUpdateLateMs > 0) sim.SetAnswerTiming(vidarc::DB_UPDATE_REQ, Timing::kLate, dbUpdateLateMs);
  if (noDbUpdateAnswer) sim.SetAnswerTiming(vidarc::DB_UPDATE_REQ, Timing::kNever);
  sim.firmware().SetConfirmations(!fwNoConfirm, !fwNoUpdateDone);
  sim.firmware().SetStopReadingAfter(fwStopReadingAfter);
  sim.firmware().SetWriteTime(fwWriteSeconds * 1000);
  sim.firmware().SetCutWhileWriting(fwCutWhileWriting < 0 ? -1 : fwCutWhileWriting * 1000);
  if (fwAcceptLate > 0) sim.SetAnswerTiming(vidarc::FW_UPDATE_REQ, Timing::kLate, fwAcceptLate * 1000);
  // A request it neither accepts nor refuses.
  if (fwNoAccept) sim.SetAnswerTiming(vidarc::FW_UPDATE_REQ, Timing::kNever);
  live.audioSwitch = true;
  sim.script().junkBeforeHello.assign(size_t(junkBytes), 0x5A);
  sim.live() = live;
  if (playFps > 0) sim.playback().config().fps = playFps;
  if (playSeconds > 0) sim.playback().config().seconds = uint32_t(playSeconds);
  if (playKeyInterval > 0) {
    // The loop a whole number of groups, so that it starts again at a key
    // frame.
    vidarc::sim::PlayConfig& play = sim.playback().config();
    play.keyInterval = playKeyInterval;
    play.loop = (std::max(play.loop, playKeyInterval) + playKeyInterval - 1) / playKeyInterval * playKeyInterval;
  }
  sim.ptz().SetPtzChannels(uint16_t(ptzChannels));
  sim.ptz().SetListenAnswer(listenNack);
  sim.SetVerbose(true);
  if (!sim.Start(uint16_t(port))) {
    std::fprintf(stderr, "recorder-sim: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  const vidarc::HelloInfo& h = sim.profile().hello;
  int family = vidarc::ModelFamilyOf(h.product_number);
  const char* familyName = family == vidarc::kFamilyMorvid   ? "Morvid"
                           : family == vidarc::kFamilyKestra ? "Kestra"
                                                             : "other";
  std::printf("recorder-sim: listening on 127.0.0.1:%u\n", sim.Port());
  std::printf("recorder-sim: %s recorder, product number %u, version %u.%u, %u channels\n", familyName,
              h.product_number, h.product_major_ver, h.product_minor_ver, h.channel_num);
  std::fflush(stdout);  // a program that started it may wait for the port
  vidarc::sim::CTimeServerSim timeServer;
  if (timePort > 0) {
    if (!timeServer.Start(uint16_t(timePort))) {
      std::fprintf(stderr, "recorder-sim: cannot serve the time protocol on 127.0.0.1:%d\n", timePort);
      return 1;
    }
    std::printf("recorder-sim: time protocol (RFC 868) on 127.0.0.1:%u\n", timeServer.Port());
    if (clientTimeSettings) {
      if (vidarc::PointUnsetTimeServerSettings("127.0.0.1", timeServer.Port())) {
        std::printf("recorder-sim: the client's city clock now asks 127.0.0.1:%u (%s)\n", timeServer.Port(),
                    vidarc::RegistryFile().c_str());
      } else {
        std::printf("recorder-sim: the client's time settings are the operator's; left as they are\n");
      }
    }
  }
  const std::vector<vidarc::sim::Account> accounts = sim.profile().accountsFromRecord
                                                         ? vidarc::sim::AccountsOfRecord(sim.config().Record())
                                                         : sim.profile().accounts;
  for (const auto& a : accounts)
    std::printf("recorder-sim: account \"%s\", password \"%s\"\n", a.id.c_str(), a.password.c_str());
  std::printf("recorder-sim: live video %s %dx%d at %d frames per second, fragments of %zu bytes\n",
              sim.LiveIsMpeg4() ? "MPEG-4" : "H.264", live.width, live.height, live.fps, live.fragmentSize);
  {
    const std::vector<uint8_t> record = sim.config().Record();
    std::printf("recorder-sim: configuration record version %u.%u, %zu bytes\n", record.size() > 0 ? record[0] : 0u,
                record.size() > 1 ? record[1] : 0u, record.size());
  }
  std::printf("recorder-sim: recorded archive from seed %u up to %04d-%02d-%02d\n", archive.seed, archive.year,
              archive.month, archive.day);
  if (!imageDir.empty()) {
    if (!vidarc::sim::WriteUpgradeImages(imageDir, h, 200000)) {
      std::fprintf(stderr, "recorder-sim: cannot write firmware images into %s\n", imageDir.c_str());
      return 1;
    }
    std::printf("recorder-sim: newer firmware images written into %s\n", imageDir.c_str());
  }
  std::printf("recorder-sim: PTZ cameras on channels mask 0x%04X; two-way audio %s\n", ptzChannels,
              listenNack ? "refused" : "accepted");
  std::printf("recorder-sim: test mails %s\n", mailNack ? "refused" : "answered");
  if (refuse) std::printf("recorder-sim: refuses every login with reason %d\n", refuse);
  if (neverAnswer) std::printf("recorder-sim: never answers a login\n");
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sim.Stop();
  return 0;
}
