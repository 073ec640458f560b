#pragma once
// The firmware upgrade dialog: one row per part of the recorder for which
// the Upgrade folder holds a newer image; Start asks the recorder to take
// each checked image in turn (FW_UPDATE_REQ) and, once it accepts, an upload
// thread streams the image as FW_DATA messages of at most 8000 bytes through
// the connection's locked sender. The recorder's replies reach the dialog as
// its window messages through the reply sink it registers.
//
// An upload that cannot finish (Stop, a short read, a failed send) never
// sends the last-fragment flag: the recorder would take a truncated image.
// It stops sending and ends the connection instead.
//
// Once the recorder has the whole image and writes it, Close closes the
// dialog as Escape does: the request stays with the connection.
//
// The dialog keeps its buttons, its status line, its reply sink and the
// routing of its window messages; its pieces are classes of their own that
// it owns: the rows (CFwRowTable, fwrows.h) and the run over them (CFwRun,
// fwrun.h: the requests, the recorder's answers, the waits and the end of
// the connection), which owns the image's transfer (CFwUpload, fwupload.h).
// The run reaches the rows and the buttons by their roles (fwroles.h).
//
// Threads: the dialog lives on the user-interface thread; the upload thread
// only reads the image, sends through INetSender and posts its progress. It
// is joined by Stop, by the dialog's end and by StopUpload, which the main
// window calls before it deletes the connection.
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <string>

#include "app/fwroles.h"
#include "app/fwrows.h"
#include "app/fwrun.h"
#include "app/netreach.h"
#include "net/helloinfo.h"
#include "net/recorderwindow.h"
#include "ui/skindialog.h"

namespace vidarc {

class CSkinTextButton;
class CFirmwareRequest;

class CFwUpgradeDlg : public CSkinDialog, private IFwRunControls {
  Q_OBJECT

 public:
  // `main` gets the closing notice and the end of the connection;
  // `request` is the connection's firmware request.
  CFwUpgradeDlg(IRecorderWindowOwner* owner, NetReach<CFirmwareRequest> request, HWND main, const HelloInfo& hello,
                uint8_t alpha, QWidget* parent = nullptr);
  ~CFwUpgradeDlg() override;

  // The images newer than the recorder's parts in `folder`.
  int ScanUpgradeFolder(const std::string& folder);
  int DoModal();
  // Stops an upload and waits for its thread (any time).
  void StopUpload();
  // Stops an upload and lets go of the main window and the connection (the
  // main window goes).
  void Detach();

  // ---- What tests look at ----
  const CFwRowTable& Rows() const { return *m_rows; }
  const CFwRun& Run() const { return *m_run; }
  CSkinTextButton* StartButton() const { return m_btnStart; }
  CSkinTextButton* StopButton() const { return m_btnStop; }
  CSkinTextButton* CloseButton() const { return m_btnClose; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;
  // Enter does nothing and Alt+F4 is swallowed; Escape ends the dialog
  // without the notice that Close posts.
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  class Sink;
  void CreateButtons();
  void OnClose();

  // IFwRunControls
  void ShowStart(bool usable) override;
  void EnableStart(bool usable) override;
  void ShowStop() override;
  void ShowRunEnded() override;
  void EnableClose(bool usable) override;
  void RedrawStatus() override;

  CSkinTextButton* m_btnStart = nullptr;
  CSkinTextButton* m_btnStop = nullptr;
  CSkinTextButton* m_btnClose = nullptr;
  QPixmap m_bmpStatus;
  // Made after the buttons, in this order.
  std::unique_ptr<CFwRowTable> m_rows;
  std::unique_ptr<CFwRun> m_run;

  std::unique_ptr<Sink> m_sink;
  std::unique_ptr<CReplyRegistration> m_registration;
};

}  // namespace vidarc
