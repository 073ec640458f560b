#pragma once
// The firmware upgrade dialog: one row per part of the recorder for which
// the Upgrade folder holds a newer image; Start asks the recorder to take
// each checked image in turn (FW_UPDATE_REQ) and, once it accepts, an upload
// thread streams the image as FW_DATA messages of at most 8000 bytes through
// the connection's locked sender. The recorder's replies reach the dialog as
// its window messages through the reply sink it registers.
//
// An image is checked again (it opens, is not empty or over-large, and is
// still the image the scan found) before it is asked for. An upload that
// cannot finish (Stop, a short read, a failed send) never sends the
// last-fragment flag: the recorder would take a truncated image. It stops
// sending and ends the connection instead.
//
// Once any of an image has gone into the socket, the recorder holds part of
// it until it says it has the whole (FW_DATA_RX_DONE) or failed: Stop, the
// end of the dialog and a wait that runs out in that time end the
// connection, so that the recorder drops what it holds.
//
// The request that waits for the recorder is the connection's
// (CFirmwareRequest, net/firmwarerequest.h), not the dialog's: it takes
// each answer for that request at its step, times the waits and outlives
// the dialog. The dialog sends through it and follows what it passes on:
// an answer moves the row on, a wait that ran out marks the row failed and
// says so in a status box (the request still waits; a late answer lands on
// its own row and the run goes on from there). Stop withdraws the request:
// a late acceptance starts nothing (the connection ends, so that the
// recorder waits for no image) and the run goes no further; an image being
// written is not cancelled by it. A dialog opened while a request waits
// shows that part as still being written (or given up) and starts nothing
// until the recorder answers it or the connection ends; while a request
// given up holds the others back, its status line says why. A part the
// recorder wrote (or refused, or failed) on this connection shows that
// answer when the dialog is opened again, and a part written is not
// offered again.
//
// Once the recorder has the whole image and writes it, Close closes the
// dialog as Escape does: the request stays with the connection. When the
// connection ends, the request ends with it: its row says whether the
// image had reached the recorder whole (its result then unknown), Stop
// gives way to a Start that stays unusable, and Close closes.

// The image's transfer (the upload thread, whether the recorder holds part
// of the image) is CFwUpload (fwupload.h), which the dialog owns; the
// dialog keeps the rows, the run over them and the replies.
//
// Threads: the dialog lives on the user-interface thread; the upload thread
// only reads the image, sends through INetSender and posts its progress. It
// is joined by Stop, by the dialog's end and by StopUpload, which the main
// window calls before it deletes the connection.
#include <QPixmap>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/fwupload.h"
#include "app/netreach.h"
#include "net/firmware.h"
#include "net/helloinfo.h"
#include "net/recorderwindow.h"
#include "ui/skindialog.h"

namespace vidarc {

class CSkinCheckBox;
class CSkinLabel;
class CSkinProgress;
class CSkinTextButton;
class CFirmwareRequest;

class CFwUpgradeDlg : public CSkinDialog {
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
  // The image's transfer.
  CFwUpload& Upload() { return m_upload; }
  // A request waits for an answer of the recorder.
  bool RequestUnanswered() const;
  // The connection the dialog was opened on has ended.
  bool ConnectionGone() const { return m_bConnectionGone; }

  // ---- What tests and the main window look at ----
  int StatusState() const { return m_nStatusState; }
  // The status line as it is drawn (empty: none).
  QString StatusLine() const;
  int UpdatedCount() const { return m_nUpdated; }
  int CurrentRow() const { return m_nCurrentRow; }
  const FwSlotTable& Slots() const { return m_slots; }
  CSkinCheckBox* Check(int row) const { return m_checks[size_t(row)]; }
  CSkinLabel* Result(int row) const { return m_results[size_t(row)]; }
  CSkinProgress* Progress(int row) const { return m_progress[size_t(row)]; }
  CSkinTextButton* StartButton() const { return m_btnStart; }
  CSkinTextButton* StopButton() const { return m_btnStop; }
  CSkinTextButton* CloseButton() const { return m_btnClose; }

  void OnStart();
  void OnStop();
  void OnClose();

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;
  // Enter does nothing and Alt+F4 is swallowed; Escape ends the dialog
  // without the notice that Close posts.
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  class Sink;
  void CreateControls();
  void ShowRows();
  void OnCheckClicked();
  void SendUpdateRequest();
  void StartUpload();
  void OnUploadProgress(WPARAM progress, int state);
  void SetResult(int row, uint32_t textId);
  // The open request had its last answer: the next row is asked for
  // (unless Stop withdrew the request, or the operator has not started a
  // run in this dialog).
  void FinishRequest();
  void PostFirmwareBox(int kind, int code);
  // The run ends: Start shown but disabled, the rows still marked usable.
  void EndRun();
  // A request of an earlier dialog still waits: its part's row shows it,
  // and nothing starts until it is answered.
  void ShowWaitingRequest();
  // The answer at `stage` (FwStage) did not come in its time.
  void OnAnswerOverdue(int stage);
  // The connection ended; `end` (FwConnectionEnd) says how its request
  // stood.
  void OnConnectionEnded(int end);
  // Part of an image is with the recorder, unconfirmed: the connection
  // ends, so that the recorder drops it.
  void EndConnectionIfImageOpen();
  int Rows() const { return m_bExtraPart ? 6 : 5; }

  IRecorderWindowOwner* m_owner;
  NetReach<CFirmwareRequest> m_request;
  HWND m_main;
  HelloInfo m_hello;
  bool m_bExtraPart = false;
  FwSlotTable m_slots{};
  int m_nCurrentRow = 0;
  int m_nUpdated = 0;
  int m_nStatusState = 0;  // 0 none, 1 sending, 3 writing
  // The row of the request that waits for the recorder (-1: none that
  // this dialog knows of).
  int m_nOpenRow = -1;
  bool m_bRunning = false;    // Start was pressed: each answer moves the run on
  bool m_bWithdrawn = false;  // Stop: the run goes no further
  bool m_bConnectionGone = false;  // the connection it was opened on has ended

  CFwUpload m_upload;

  std::array<CSkinCheckBox*, kFwRows> m_checks{};
  std::array<CSkinLabel*, kFwRows> m_labels{};
  std::array<CSkinProgress*, kFwRows> m_progress{};
  std::array<CSkinLabel*, kFwRows> m_results{};
  CSkinTextButton* m_btnStart = nullptr;
  CSkinTextButton* m_btnStop = nullptr;
  CSkinTextButton* m_btnClose = nullptr;
  QPixmap m_bmpStatus;

  std::unique_ptr<Sink> m_sink;
  std::unique_ptr<CReplyRegistration> m_registration;
};

}  // namespace vidarc
