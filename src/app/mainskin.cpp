/*
 * Builds the main window's buttons and sliders from the control table and keeps them by id, with
 * separate tables for the channel, split and playback groups. It then gives them their bitmaps,
 * ranges and looks. Button, Slider and SetButtonLook find nothing until CreateControls has run.
 * Tooltip text is built from the session's state at the moment it is asked for. EnumMonitors turns
 * Qt's screens into monitor records and passes their rectangles on to the display window.
 */
#include "app/mainskin.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

#include "app/mainlayout.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "media/display/screenwnd.h"
#include "net/sessionview.h"
#include "platform/paths.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinslider.h"
#include "util/text.h"

namespace vidarc {

CMainSkin::CMainSkin(IMainWindowFacts& window, NetReach<const CSessionView> session)
    : m_window(window), m_session(std::move(session)) {
  m_icon = QIcon(QStringLiteral(":/vidarc/icon.png"));
}

void CMainSkin::CreateControls(std::function<void(int)> onControl, QObject* filter) {
  CSkinDialog* window = &m_window.Window();
  for (const MainControl& c : MainControls()) {
    QWidget* w = nullptr;
    if (c.kind == MainControlKind::Slider) {
      w = new CSkinSlider(window, c.id);
    } else {
      auto* b = new CSkinButton(window, c.id);
      int id = c.id;
      // The id is captured by value and the window is the connection's context, so each click
      // reports its own id and the connection ends with the window.
      QObject::connect(b, &QAbstractButton::clicked, window, [onControl, id] { onControl(id); });
      w = b;
    }
    w->setObjectName(QString::fromLatin1(c.name));
    w->setFocusPolicy(Qt::NoFocus);
    w->setGeometry(c.x, c.y, c.w, c.h);
    w->installEventFilter(filter);
    m_controls[c.id] = w;
    // Each group table is indexed by offset from the group's first id; Button gives null if that
    // id was made as a slider.
    if (c.id >= IDC_CHANNEL_FIRST && c.id <= IDC_CHANNEL_LAST) m_pChannelButtons[c.id - IDC_CHANNEL_FIRST] = Button(c.id);
    if (c.id >= IDC_SPLIT_FIRST && c.id <= IDC_SPLIT_LAST) m_pSplitButtons[c.id - IDC_SPLIT_FIRST] = Button(c.id);
    if (c.id >= IDC_PLAY_FIRST && c.id <= IDC_PLAY_LAST) m_pPlayButtons[c.id - IDC_PLAY_FIRST] = Button(c.id);
  }
  // The second set of toolbar buttons shows only while the toolbar is folded.
  if (auto* w = m_controls[IDC_SYSOFF]) w->hide();
  if (auto* w = m_controls[IDC_RELAYCTRL]) w->hide();
}

void CMainSkin::LoadResourcePack() { m_bResLoaded = vidarc::LoadResourcePack(); }

void CMainSkin::LoadSkin() {
  m_bmpTop = ResBitmap(1504);
  m_bmpTopFolded = ResBitmap(1505);
  m_bmpLeft = ResBitmap(1501);
  m_bmpRight = ResBitmap(1502);
  m_bmpBottom = ResBitmap(1503);
  m_bmpCentre = ResBitmap(1595);
  m_bmpPlayBar = ResBitmap(1584);
  // The site's own logo, when one is placed beside the settings file.
  m_bmpLogo = QPixmap(BytesToText(JoinPath(CurrentFolder(), "Logo.bmp")));
}

void CMainSkin::LayoutControls() {
  for (const MainControl& c : MainControls()) {
    if (c.kind == MainControlKind::Slider) {
      CSkinSlider* s = Slider(c.id);
      // The position slider runs from 0 to 100 and starts in the middle; every other slider runs
      // from 0 to 65535 and starts at 40000.
      if (c.id == IDC_POS_SLIDER) {
        s->SetChannelBitmaps(1581, 1580, false, 0, 0, 0);
        s->SetThumbBitmaps(1582, 1583, true, 0xFF000000, 0, 0);
        s->SetRange(0, 100);
        s->SetPos(50);
      } else {
        s->SetChannelBitmaps(1576, 1575, false, 0, 0, 0);
        s->SetRange(0, 65535);
        s->SetPos(40000);
      }
      s->SetMargins(0, 0, 0, 0);
      s->EnableFocusRect(true);
    } else {
      Button(c.id)->LoadBitmaps(uint32_t(c.bitmap));
    }
    // Places are set again, so a later call puts every control back at its start position.
    m_controls[c.id]->setGeometry(c.x, c.y, c.w, c.h);
  }
  // Playback buttons wait for playback, all but the recording switch.
  for (auto* b : m_pPlayButtons)
    if (b && b != Button(IDC_PLAY_RECORD)) b->EnableButton(false);
  // The toolbar starts unfolded: the toggle buttons show and the set shown only while folded is
  // hidden.
  Button(IDC_TOGDOWN)->show();
  Button(IDC_TOGUP)->show();
  Button(IDC_SYSOFF)->hide();
  Button(IDC_RELAYCTRL)->hide();
}

QString CMainSkin::ToolTipText(int id) const {
  const CSessionView* session = m_session.get();
  ToolTipState st;
  st.connected = session != nullptr;
  st.loggedIn = session && session->IsLoggedIn();
  st.recordOn = session && session->IsRecordOn();
  ToolTipSpec t = MainToolTip(id, st);
  QString text = t.textId ? ResText(uint32_t(t.textId)) : QString();
  text += QString::fromLatin1(t.suffix.c_str());
  // The text is capped at 79 characters; a control with no text id gets only its suffix.
  return text.left(79);
}

int CMainSkin::ControlId(const QWidget* w) const {
  int id = w ? w->property("ctrlId").toInt() : 0;
  // A widget found in the table takes its table id over any ctrlId property; a null widget, or one
  // with neither, gives 0.
  for (const auto& [cid, cw] : m_controls)
    if (cw == w) id = cid;
  return id;
}

void CMainSkin::EnumMonitors() {
  std::vector<MonitorRecord> found;
  for (QScreen* sc : QGuiApplication::screens()) {
    MonitorRecord r;
    QRect g = sc->geometry(), a = sc->availableGeometry();
    // Qt's right() and bottom() are inclusive, so one is added: a 1920-wide screen at 0 gives
    // right 1920, the exclusive edge MonitorUnder tests.
    int m[4] = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    int w[4] = {a.left(), a.top(), a.right() + 1, a.bottom() + 1};
    std::copy(m, m + 4, r.monitor);
    std::copy(w, w + 4, r.work);
    r.flags = sc == QGuiApplication::primaryScreen() ? 1 : 0;
    CopyToField(r.device, sizeof r.device, TextToBytes(sc->name()));
    found.push_back(r);
  }
  FillMonitorRecords(found, m_Monitors);
  if (IMainDisplay* display = m_window.DisplayView()) {
    PaneRect rects[kMaxMonitors];
    // All four records are passed on, with the unused ones as zero rectangles.
    for (int i = 0; i < kMaxMonitors; ++i) {
      const int* m = m_Monitors[i].monitor;
      rects[i] = PaneRect{m[0], m[1], m[2], m[3]};
    }
    display->SetMonitorRects(rects);
  }
}

CSkinButton* CMainSkin::Button(int id) const {
  auto it = m_controls.find(id);
  // qobject_cast gives null when the id belongs to the other kind of control.
  return it == m_controls.end() ? nullptr : qobject_cast<CSkinButton*>(it->second);
}

CSkinSlider* CMainSkin::Slider(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : qobject_cast<CSkinSlider*>(it->second);
}

void CMainSkin::SetButtonLook(int id, ButtonLook look) {
  CSkinButton* b = Button(id);
  if (!b) return;
  // Disabling leaves the button's state as it was; any other look enables the button again and
  // then sets the look as its state.
  if (look == ButtonLook::kDisabled) {
    b->EnableButton(false);
    return;
  }
  if (!b->IsButtonEnabled()) b->EnableButton(true);
  b->SetState(int(look));
}

}  // namespace vidarc
