/*
 * Provides the System pages' recorder: a process-wide factory when one is set, otherwise an
 * adapter that reads the frame owner's connection blocks on every call. Each reader copies the
 * blocks through the same Take functions the notices use, so the size checks and list positions
 * apply alike. A failed read gives nullopt or an all-zero block.
 */
#include "setup/system/systemrecorder.h"

#include "net/recorderwindow.h"
#include "setup/frame/remotesetup.h"
#include "setup/system/connectionblocks.h"
#include "setup/system/dstpage.h"

namespace vidarc {

namespace {

// Set by SetSystemRecorderFactory; while it is non-null it replaces the connection adapter for
// every frame.
SystemRecorderFactory g_factory = nullptr;

// The frame owner's connection, read afresh for each question.
class CConnectionRecorder final : public ISystemRecorder {
 public:
  CConnectionRecorder(IRecorderWindowOwner* owner, HWND mainWindow) : m_owner(owner), m_mainWindow(mainWindow) {}

  Session Facts() const override {
    ConnectionBlocks b;
    if (!ReadConnectionBlocks(m_owner, b)) return std::nullopt;
    SessionFacts f;
    f.channelNum = b.channelNum;
    f.productMinorVer = b.productMinorVer;
    f.loginUser = b.userSlot;
    f.freePasswords = b.freePasswords;
    return f;
  }
  SysEtcSnapshot SysEtc() const override {
    SysEtcSnapshot s;
    ConnectionBlocks b;
    if (!ReadConnectionBlocks(m_owner, b)) return s;
    TakeSysEtcInfo(s, b.info.data(), b.info.size());
    // SYS_ETC_INFO_EX is taken only when the connection holds it, so otherwise exValid stays false
    // and the name lookups return empty.
    if (b.exValid) TakeSysEtcInfoEx(s, b.infoEx.data(), b.infoEx.size());
    return s;
  }
  DstInfoTable DstPresets() const override {
    DstInfoTable t;
    ConnectionBlocks b;
    if (ReadConnectionBlocks(m_owner, b)) TakeDstInfo(t, b.dst.data(), b.dst.size());
    return t;
  }
  void SetTimePage(HWND page) override { SetConnectionTimePage(m_owner, page); }
  bool RequestRecorderTime() override {
    const auto bytes = DvrTimeRequest();
    return SendWhileLoggedIn(m_owner, bytes.data(), bytes.size());
  }
  HWND MainWindow() const override { return m_mainWindow; }

 private:
  IRecorderWindowOwner* m_owner;
  HWND m_mainWindow;
};

}  // namespace

std::unique_ptr<ISystemRecorder> SystemRecorderOf(CRemoteSetupDlg* frame) {
  if (g_factory) return g_factory(frame);
  // Without a frame, the adapter has no owner and no main window.
  if (!frame) return std::make_unique<CConnectionRecorder>(nullptr, kNoWindow);
  return std::make_unique<CConnectionRecorder>(frame->Owner(), frame->Linked().mainWindow);
}

void SetSystemRecorderFactory(SystemRecorderFactory factory) { g_factory = factory; }

}  // namespace vidarc
