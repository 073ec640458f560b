/*
 * Forwards each owner query to the parts it was handed: connection reaches that may be null, the
 * date setting, the main state and the status reporter.
 */
#include "app/recorderwindows.h"

#include "app/localsettings.h"
#include "app/mainroles.h"
#include "app/mainstate.h"
#include "net/replysink.h"
#include "net/sessionview.h"

namespace vidarc {

const IRecorderSession& CRecorderWindows::Session() const {
  const CSessionView* session = m_parts.session.get();
  // A null session reads as NoSession(), so callers get a reference either way.
  return session ? *session : NoSession();
}

void CRecorderWindows::SetReplySink(ReplyWindow which, IReplySink* sink) {
  if (CReplySinks* sinks = m_parts.sinks.get()) sinks->SetReplySink(which, sink);
}

int CRecorderWindows::DateFormat() const { return m_parts.settings.m_nDateFormat; }

bool CRecorderWindows::HasLocalPlayer() const { return m_parts.state.LocalPlayOn(); }

void CRecorderWindows::PostStatus(int kind, int code) { m_parts.status.PostStatus(kind, code); }

}  // namespace vidarc
