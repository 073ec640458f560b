/*
 * Sends the search window's requests and dispatches the recorder's replies to them. SendRequest
 * marks the window busy and stores the one reply it awaits in m_nAwaited before sending. If there
 * is no sender or the send fails, it clears busy again. OnReply accepts only that reply or its
 * refusal from RefusalOf. It clears busy, fills the window's tables with the parsed records and
 * opens the panel that shows them. Most Request* methods first reuse a panel that already shows
 * the data and send only when none does.
 */
#include "search/searchrequests.h"

#include "net/netsender.h"
#include "net/searchstore.h"
#include "search/downloadviews.h"
#include "search/infoviews.h"
#include "search/remotesearch.h"
#include "search/searchlog.h"
#include "search/searchpanels.h"
#include "search/searchpanelswitch.h"
#include "search/searchtables.h"
#include "search/searchtabs.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// The refusal that answers a request instead of its reply.
uint16_t RefusalOf(uint16_t reply) {
  // Replies not listed map to 0: no refusal is recognised for them.
  switch (reply) {
    case PLAY_INFO_MONTH_ACK: return PLAY_INFO_MONTH_NACK;
    case PLAY_INFO_DAY_ACK: return PLAY_INFO_DAY_NACK;
    case EVENT_INFO_ACK: return EVENT_INFO_NACK;
    case TRANS_INFO_MONTH_ACK: return TRANS_INFO_MONTH_NACK;
    case TRANS_INFO_DAY_ACK: return TRANS_INFO_DAY_NACK;
    case LOG_INFO_ACK: return LOG_INFO_NACK;
    case STATUS_INFO_ACK: return STATUS_INFO_NACK;
    case TRANS_ON_ACK: return TRANS_ON_NACK;
    default: return 0;
  }
}

// The month calendar shown; the download calendar is one too.
CRemoteCalendarDlg* ShownCalendar(const CRemoteSearchDlg& dlg) {
  // A download calendar is returned when no remote calendar is shown, so day replies accept either
  // one.
  if (auto* p = dlg.Panels().ShownAs<CRemoteCalendarDlg>()) return p;
  return dlg.Panels().ShownAs<CBackupCalendarDlg>();
}

// The download panel shown: the time range, the event list or the date and
// time; null for any other.
CDownloadPanel* ShownDownloadPanel(const CRemoteSearchDlg& dlg) {
  // Checked in this order; the first matching panel type is returned.
  if (auto* p = dlg.Panels().ShownAs<CBackupTimeLineDlg>()) return p;
  if (auto* p = dlg.Panels().ShownAs<CBackupEventDlg>()) return p;
  return dlg.Panels().ShownAs<CBackupDateTimeDlg>();
}

}  // namespace

bool CSearchRequests::SendRequest(uint16_t command, const uint8_t* body, size_t length, uint16_t awaited) {
  // Without an owner there is no sender, and the request fails below after busy has been set and
  // cleared again.
  INetSender* s = m_dlg.Recorder().Links().owner ? m_dlg.Recorder().Links().owner->Sender() : nullptr;
  m_dlg.m_bBusy = true;
  // Set before sending, so a reply handled after the send finds its awaited command already in
  // place.
  m_dlg.m_nAwaited = awaited;
  m_dlg.update();
  if (!s || !s->SendHeader(MakeHeader(command, uint16_t(length)), body, length)) {
    // The caller learns of the failure only through the return value.
    m_dlg.SetBusy(false);
    return false;
  }
  return true;
}

void CSearchRequests::RequestPlayMonthInfo() {
  // A calendar already shown is kept, every other panel is destroyed, and no request is sent.
  if (auto* p = ShownCalendar(m_dlg)) {
    m_dlg.Panels().DestroyExcept(p);
    p->show();
    m_dlg.SetBusy(false);
    return;
  }
  m_dlg.Panels().DestroyExcept(nullptr);
  SendRequest(PLAY_INFO_MONTH_REQ, nullptr, 0, PLAY_INFO_MONTH_ACK);
}

void CSearchRequests::RequestTransMonthInfo() {
  // A download calendar already shown means no request; busy is cleared because the caller set it.
  if (m_dlg.Panels().TemplateShown() == kPanelBackupCalendar) {
    m_dlg.SetBusy(false);
    return;
  }
  m_dlg.Panels().DestroyExcept(nullptr);
  SendRequest(TRANS_INFO_MONTH_REQ, nullptr, 0, TRANS_INFO_MONTH_ACK);
}

void CSearchRequests::RequestLogInfo() {
  // AskAllLog runs even when the All list is already shown and no request goes out.
  m_dlg.m_log->AskAllLog();
  if (m_dlg.Panels().TemplateShown() == kPanelAllLog) {
    m_dlg.SetBusy(false);
    return;
  }
  m_dlg.Panels().DestroyExcept(nullptr);
  SendRequest(LOG_INFO_REQ, nullptr, 0, LOG_INFO_ACK);
}

void CSearchRequests::RequestStatusInfo() {
  // Unlike the others, an already shown status panel returns without clearing busy.
  if (m_dlg.Panels().TemplateShown() == kPanelStatusInfo) return;
  m_dlg.Panels().DestroyExcept(nullptr);
  // Busy is set here as well: the status request is a request like the
  // others, and its reply clears it.
  SendRequest(STATUS_INFO_REQ, nullptr, 0, STATUS_INFO_ACK);
}

void CSearchRequests::StartPlay(uint16_t command, const std::array<uint8_t, 24>& body, const RemotePlayState& state,
                                 bool saveTables) {
  ISearchConnection* c = m_dlg.Recorder().Connection();
  if (!c) return;
  SearchPlayStart s;
  s.command = command;
  s.body = body;
  s.state = state;
  s.saveTables = saveTables;
  // The window ends only when the connection accepts the play start; a refused start leaves it
  // open.
  if (c->StartSearchPlay(s)) m_dlg.EndWindow();
}

void CSearchRequests::OnReply(const RecorderReply& reply) {
  const uint16_t command = reply.header.Command();
  // Only the reply the window waits for counts; a late one after Cancel, or
  // a reply nobody asked for, changes nothing.
  if (m_dlg.m_nAwaited == 0 || (command != m_dlg.m_nAwaited && command != RefusalOf(m_dlg.m_nAwaited))) return;
  // Anything that passed the check and is not the awaited reply is its refusal.
  const bool refused = command != m_dlg.m_nAwaited;
  // The refusal's first four payload bytes, read big-endian, are its reason; a shorter payload
  // gives reason 0.
  const int reason = refused && reply.payload.size() >= 4 ? int(GetBE32(reply.payload.data())) : 0;
  // The switch below uses this copy, taken before busy is cleared.
  const uint16_t awaited = m_dlg.m_nAwaited;
  m_dlg.SetBusy(false);
  const uint8_t* data = reply.payload.data();
  const size_t size = reply.payload.size();
  switch (awaited) {
    case PLAY_INFO_MONTH_ACK:
      // A month refusal with reason 83 still opens the calendar, on an empty month table; any
      // other refusal changes nothing.
      if (refused && reason != 83) return;
      m_dlg.m_tables->m_months = refused ? std::vector<MonthRecord>{} : ParseMonthRecords(data, size);
      m_dlg.Panels().DestroyExcept(nullptr);
      m_dlg.m_switch->OpenPanel<CRemoteCalendarDlg>();
      return;
    case PLAY_INFO_DAY_ACK: {
      if (refused) return;
      // A day reply is used only while a calendar is shown; the calendar's year, month and clicked
      // day place the time line.
      auto* cal = ShownCalendar(m_dlg);
      if (!cal) return;
      m_dlg.m_tables->m_days = ParseDayRecords(data, size);
      const CalendarModel& m = cal->Model();
      m_dlg.m_switch->ShowTimeLinePanel(m.ShownYear(), m.ShownMonth(), m.LastClickedDay());
      return;
    }
    case EVENT_INFO_ACK:
      // A refused event reply still opens the list, on an empty day table.
      m_dlg.m_tables->m_days = refused ? std::vector<DayRecord>{} : ParseDayRecords(data, size);
      // The shown tab decides which list is built; on any other tab the table is filled but no
      // panel opens.
      if (m_dlg.m_tabs->ShownTab() == SearchTab::kSearch) {
        m_dlg.Panels().DestroyExcept(nullptr);
        m_dlg.m_switch->ShowEventList();
      } else if (m_dlg.m_tabs->ShownTab() == SearchTab::kBackup) {
        m_dlg.Panels().DestroyExcept(nullptr);
        m_dlg.m_switch->OpenPanel<CBackupEventDlg>();
      }
      return;
    case TRANS_INFO_MONTH_ACK:
      if (refused && reason != 83) return;
      m_dlg.m_tables->m_months = refused ? std::vector<MonthRecord>{} : ParseMonthRecords(data, size);
      m_dlg.Panels().DestroyExcept(nullptr);
      m_dlg.m_switch->OpenPanel<CBackupCalendarDlg>();
      return;
    case TRANS_INFO_DAY_ACK: {
      if (refused) return;
      // Only the download calendar takes a download day reply.
      auto* cal = m_dlg.Panels().ShownAs<CBackupCalendarDlg>();
      if (!cal) return;
      m_dlg.m_tables->m_days = ParseDayRecords(data, size);
      const CalendarModel& m = cal->Model();
      m_dlg.m_switch->ShowBackupTimeLinePanel(m.ShownYear(), m.ShownMonth(), m.LastClickedDay());
      return;
    }
    case TRANS_ON_ACK: {
      // The size goes to the download panel on show, if it is one; a
      // refusal was reported by the connection and leaves the panel as is.
      if (refused) return;
      // Both a readable size and a shown download panel are needed; otherwise the reply is
      // dropped.
      const std::optional<uint32_t> kb = TransOnAckSize(data, size);
      CDownloadPanel* panel = ShownDownloadPanel(m_dlg);
      if (kb && panel) panel->OnBackupSizeInfo(*kb);
      return;
    }
    case LOG_INFO_ACK:
      if (refused) return;
      // The whole payload goes to the log lists unparsed.
      m_dlg.m_log->OnLogInfo(reply.payload);
      return;
    case STATUS_INFO_ACK: {
      if (refused) return;
      // A reply too short to read opens no panel (the connection told the
      // operator).
      const std::optional<StatusInfo> status = ParseStatusInfo(data, size);
      if (!status) return;
      m_dlg.Panels().DestroyExcept(nullptr);
      // Built directly rather than through the switch, because the panel is made from the parsed
      // status.
      auto* p = new CStatusInfoDlg(&m_dlg, *status);
      m_dlg.m_panels.Put(p);
      p->show();
      return;
    }
    default:
      return;
  }
}

}  // namespace vidarc
