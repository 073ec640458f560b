#pragma once
// The firmware dialog's run over its rows: Start asks the recorder to take
// each ticked image in turn (FW_UPDATE_REQ) and, once it accepts, the
// upload (CFwUpload, fwupload.h) streams the image. The run follows the
// recorder's answers, the upload's progress, the waits that run out and the
// end of the connection, and says on the rows, the buttons and the status
// line where it stands.
//
// An image is checked again (it opens, is not empty or over-large, and is
// still the image the scan found) before it is asked for. Once any of an
// image has gone into the socket, the recorder holds part of it until it
// says it has the whole (FW_DATA_RX_DONE) or failed: Stop, the end of the
// dialog and a wait that runs out in that time end the connection, so that
// the recorder drops what it holds.
//
// The request that waits for the recorder is the connection's
// (CFirmwareRequest, net/firmwarerequest.h), not the run's: it takes each
// answer for that request at its step, times the waits and outlives the
// dialog. The run sends through it and follows what it passes on: an answer
// moves the row on, a wait that ran out marks the row failed and says so in
// a status box (the request still waits; a late answer lands on its own row
// and the run goes on from there). Stop withdraws the request: a late
// acceptance starts nothing (the connection ends, so that the recorder
// waits for no image) and the run goes no further; an image being written
// is not cancelled by it. A dialog opened while a request waits shows that
// part as still being written (or given up) and starts nothing until the
// recorder answers it or the connection ends; while a request given up
// holds the others back, the status line says why. A part the recorder
// wrote (or refused, or failed) on this connection shows that answer when
// the dialog is opened again, and a part written is not offered again.
//
// When the connection ends, the request ends with it: its row says whether
// the image had reached the recorder whole (its result then unknown), Stop
// gives way to a Start that stays unusable, and Close closes.
//
// The firmware dialog owns the run and hands it the rows and its buttons by
// their roles (fwroles.h), the recorder windows' owner (the connection's
// sender), a reach to the connection's request, the main window (where the
// status boxes go) and its own window (where the upload's progress goes).
//
// Threads: every member is called on the user-interface thread; the upload
// thread it starts only posts its progress to the dialog.
#include <QString>
#include <cstdint>
#include <string>

#include "app/fwroles.h"
#include "app/fwupload.h"
#include "app/netreach.h"
#include "net/helloinfo.h"
#include "platform/messages.h"

namespace vidarc {

class IRecorderWindowOwner;
class CFirmwareRequest;

class CFwRun {
 public:
  CFwRun(IFwRows& rows, IFwRunControls& controls, IRecorderWindowOwner* owner, NetReach<CFirmwareRequest> request,
         HWND main, HWND dlg, const HelloInfo& hello);

  // The images newer than the recorder's parts in `folder`: how many parts
  // are offered (one being written counts).
  int Scan(const std::string& folder);
  // The rows offered, and a request of an earlier dialog that still waits.
  void ShowRows();

  // ---- The operator ----
  void OnTicked();
  void OnStart();
  void OnStop();
  // Close: a run that wrote a part asks to restart the recorder (the dialog
  // then closes itself).
  void OnClose();
  // The dialog ends however it closes: the request stays the connection's.
  void OnDialogEnd();
  // Stops an upload and waits for its thread (any time).
  void StopUpload();
  // Stops an upload and lets go of the main window and the connection.
  void Detach();

  // ---- What the connection's request and the upload pass on ----
  void OnAccepted();
  void OnRefused(int reason);
  // The recorder has the whole image; now it writes it.
  void OnImageReceived();
  // The recorder could not take or write the image.
  void OnFailed();
  void OnWritten();
  // WM_FW_UPLOAD_PROGRESS.
  void OnUploadProgress(WPARAM progress, int state);
  // The answer at `stage` (FwStage) did not come in its time.
  void OnAnswerOverdue(int stage);
  // The connection ended; `end` (FwConnectionEnd) says how its request
  // stood.
  void OnConnectionEnded(int end);

  // ---- Where the run stands ----
  // A request waits for an answer of the recorder.
  bool RequestUnanswered() const;
  int StatusState() const { return m_nStatusState; }
  // The status line as it is drawn (empty: none).
  QString StatusLine() const;
  int UpdatedCount() const { return m_nUpdated; }
  const CFwUpload& Upload() const { return m_upload; }

 private:
  // Asks for the next ticked image from the current row on, or ends the
  // run.
  void SendUpdateRequest();
  // The open request had its last answer: the next row is asked for
  // (unless Stop withdrew the request, or the operator has not started a
  // run in this dialog).
  void FinishRequest();
  // The run ends: Start shown but disabled, the rows still marked usable.
  void EndRun();
  void StartUpload();
  // A request of an earlier dialog still waits: its part's row shows it,
  // and nothing starts until it is answered.
  void ShowWaitingRequest();
  void PostFirmwareBox(int kind, int code);
  // Part of an image is with the recorder, unconfirmed: the connection
  // ends, so that the recorder drops it.
  void EndConnectionIfImageOpen();

  IFwRows& m_rows;
  IFwRunControls& m_controls;
  IRecorderWindowOwner* m_owner;
  NetReach<CFirmwareRequest> m_request;
  HWND m_main;
  HWND m_dlg;
  HelloInfo m_hello;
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
};

}  // namespace vidarc
