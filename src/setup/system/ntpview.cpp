// The NTP page and its city clock. The time query runs on a thread of its
// own (it may take its 3 seconds); it leaves its answer in the page's
// mailbox and posts the page its clock tick, and the answer is taken only
// while the page still waits for that query.
#include <QDateTime>
#include <QLineEdit>
#include <QPainter>
#include <QCoreApplication>
#include <mutex>
#include <chrono>

#include "setup/system/systemsettings.h"
#include "setup/system/systemviews.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"

namespace vidarc {

namespace {

// Tab t uses bitmap kNtpTabBitmaps[t] and text kNtpTabTexts[t]; tab 0 is NTP and tab 1 is City.
constexpr int kNtpTabBitmaps[2] = {2250, 2251};
constexpr int kNtpTabTexts[2] = {5713, 5714};
// The map covers x 13-393 and y 97-297, the same vertical span the zone strips are drawn into.
constexpr QRect kMap(13, 97, 380, 200);

// A monotonic millisecond count, so the clock's steps do not follow changes to the PC's wall
// clock.
uint64_t TickMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The query threads of pages that went before their query ended: each ends
// within the query's budget and is joined here, never left running.
class CQueryThreads {
 public:
  void Add(std::thread t) {
    // Serialises appends to the list. Threads are only added here and are removed only when the
    // list is destroyed.
    std::lock_guard<std::mutex> g(m_lock);
    m_threads.push_back(std::move(t));
  }
  // Runs at static destruction when the program ends, and joins every stored thread there.
  ~CQueryThreads() {
    for (std::thread& t : m_threads)
      if (t.joinable()) t.join();
  }

 private:
  std::mutex m_lock;
  std::vector<std::thread> m_threads;
};

}  // namespace

// Shared by the page and its query threads, so that a thread outliving the
// page still has somewhere to write.
struct TimeQueryMailbox {
  // One finished query: the ticket it was started with, the server's result, and the PC's clock at
  // the moment the query ended, which is used when the query failed.
  struct Answer {
    uint32_t ticket;
    TimeQueryResult result;
    int64_t pcNow;
  };
  std::mutex lock;
  std::vector<Answer> answers;
};

// Builds every control first, then applies field presence, starts the timer and the first query,
// and lays out once. The mailbox is created here and shared with each query thread.
CNtpSetupDlg::CNtpSetupDlg(CRemoteSetupDlg* frame)
    : CSystemPageDlg(frame, 1781), m_presets(Recorder().DstPresets()), m_mailbox(std::make_shared<TimeQueryMailbox>()) {
  m_state.facts = MakeNtpFacts(frame->m_pRecord->Version());
  // The city label sits on the first row of the city-only page, and one row lower under the NTP
  // tab bar.
  CSkinLabel* city = Value(790, {50, m_state.facts.ntp ? 31 : 8, 300, 14});
  connect(city, &CSkinLabel::clicked, this, [this] { OnLabel(790); });
  Value(791, {50, m_state.facts.ntp ? 54 : 31, 300, 14}, false, false);
  if (m_state.facts.ntp) {
    for (int t = 0; t < 2; ++t) {
      CSkinTextButton* b = TextButton(470 + t, uint32_t(kNtpTabBitmaps[t]), {2 + 200 * t, 0, 200, 24},
                                      Res(kNtpTabTexts[t]), 0, true, kTabColours);
      // The tab buttons carry IDs 470 and 471; Relayout finds them again by those IDs.
      connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(t); });
    }
    Caption(792, {10, 31, 120, 14}, Lit("NTP"));
    Caption(793, {10, 54, 120, 14}, Res(5492));
    Caption(794, {10, 77, 120, 14}, Res(5494));
    for (int id : {795, 796}) {
      CSkinLabel* v = Value(id, {170, id == 795 ? 31 : 54, 180, 14});
      connect(v, &CSkinLabel::clicked, this, [this, id] { OnLabel(id); });
    }
    auto* name = new CNameEdit(this);
    SetDlgCtrlID(name, 530);
    name->setGeometry(170, 75, 190, 14);
    name->setMaxLength(int(kServerNameRules.typingLimit));
    name->SetTextColor(0x783C3C);
    // textChanged also fires when Relayout sets the text, which is why OnServerName returns while
    // m_bFilling is set.
    connect(name, &QLineEdit::textChanged, this, &CNtpSetupDlg::OnServerName);
    m_pName = name;
    // The four-octet address field.
    m_pAddress = new QWidget(this);
    SetDlgCtrlID(m_pAddress, 990);
    m_pAddress->setGeometry(154, 74, 248, 19);
    for (int i = 0; i < 4; ++i) {
      auto* e = new QLineEdit(m_pAddress);
      e->setGeometry(4 + 60 * i, 0, 52, 19);
      e->setMaxLength(3);
      e->setAlignment(Qt::AlignCenter);
      // textEdited fires only on user typing, and the setText that trims the entry does not fire
      // it again.
      connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
        const QString kept = QString::fromStdString(ApplyOctetEdit(text.toStdString()));
        if (kept != text) e->setText(kept);
        OnAddressField();
      });
      m_octets[size_t(i)] = e;
    }
  }
  // Rows past the end of a short record look disabled.
  ShowHeld(city, Record().Present(FieldId::kCityZone) || Record().Present(FieldId::kCityZoneOld));
  if (m_state.facts.ntp) {
    // Each NTP row's caption and value take the look of their field's presence, as the city label
    // does.
    ShowField({Control(792), Control(795)}, {FieldId::kNtpMode, 0});
    ShowField({Control(793), Control(796)}, {FieldId::kNtpServerKind, 0});
    for (int i = 0; i < 4; ++i) ShowField({m_octets[size_t(i)]}, {FieldId::kNtpServerAddress, i});
  }
  // One timer ID serves both the periodic clock step and the wake-up that the query thread posts.
  Port().SetTimer(kCityTimer, kCityTimerMs);
  StartClock();
  Relayout();
}

CNtpSetupDlg::~CNtpSetupDlg() {
  // Cancelling the tickets leaves any answer still to come unclaimed. The mailbox itself stays
  // alive through the threads' shared pointer.
  m_tickets.Cancel();
  Port().KillTimer(kCityTimer);
}

void CNtpSetupDlg::Relayout() {
  // Set while the controls are filled, so their change signals do not write back into the record.
  m_bFilling = true;
  const ConfigRecord& r = Record();
  const NtpFacts& f = m_state.facts;
  SetBackground(NtpBackground(r, m_state));
  // The city rows show on the page without NTP, or on the City tab.
  const bool cityShown = !f.ntp || m_state.tab == 1;
  auto label = [this](int id) { return static_cast<CSkinLabel*>(Control(id)); };
  label(790)->SetText(Shown(CityName(f, uint32_t(NtpZone(r, f)))));
  label(790)->setVisible(cityShown);
  label(791)->setVisible(cityShown);
  if (f.ntp) {
    const bool ntpTab = m_state.tab == 0;
    const bool on = NtpModeOn(r, f);
    for (int t = 0; t < 2; ++t) {
      auto* b = static_cast<CSkinTextButton*>(Control(470 + t));
      // Enabling sets the normal look, so the open tab is lit after it.
      if (t == 1) b->EnableButton(CityTabEnabled(r, f));
      b->SetState(m_state.tab == t ? 1 : 0);
    }
    label(792)->setVisible(ntpTab);
    // The kind caption, the kind value and the server caption show only on the NTP tab, and only
    // with a known mode that is on.
    for (int id : {793, 794, 796}) label(id)->setVisible(ntpTab && on);
    label(795)->setVisible(ntpTab);
    label(795)->SetText(Shown(NtpModeValue(r, f)));
    label(796)->SetText(Shown(NtpKindValue(r)));
    const NtpServerField field = NtpServerFieldOf(r);
    const bool address = field.kind == NtpServerField::kAddress;
    m_pName->setVisible(ntpTab && on && !address);
    m_pAddress->setVisible(ntpTab && on && address);
    // Setting the same text again is skipped, so the cursor is not moved and no textChanged is
    // raised.
    if (m_pName->text().toStdString() != field.text) m_pName->setText(QString::fromStdString(field.text));
    // The name is editable only for kind 1 and only when the record holds the field; the default
    // server name shows read-only.
    m_pName->setEnabled(field.kind == NtpServerField::kDomainName && r.Present(FieldId::kNtpServerName));
    // The octets are refilled on every layout, even when the kind is not 2; in that case they show
    // the zeroed address.
    for (int i = 0; i < 4; ++i) m_octets[size_t(i)]->setText(QString::number(field.address[size_t(i)]));
  }
  m_bFilling = false;
  update();
}

void CNtpSetupDlg::OnTab(int tab) {
  // Open lists are closed before any tab change, even one that is refused.
  Frame()->ClosePopups();
  if (!NtpSelectTab(m_state, Record(), tab)) return;
  Relayout();
}

void CNtpSetupDlg::OnLabel(int id) {
  auto* l = static_cast<CSkinLabel*>(Control(id));
  // A missing control or an empty label opens nothing.
  if (!l || l->Text().isEmpty()) return;
  std::optional<ListOffer> offer;
  if (id == 790) offer = NtpCityOffer(Record(), m_state.facts);
  if (id == 795) offer = NtpModeOffer(Record(), m_state.facts);
  if (id == 796) offer = NtpKindOffer(Record(), m_state.facts);
  // The mode and kind offers can be empty (below 2.1, or with the mode off), and then nothing
  // opens.
  if (offer) OpenList(l, *offer);
}

void CNtpSetupDlg::OnServerName(const QString& text) {
  if (m_bFilling) return;
  // The record is written directly; the returned change is not used here.
  NtpServerNameEdited(Record(), text.toStdString());
}

void CNtpSetupDlg::OnAddressField() {
  if (m_bFilling) return;
  std::array<uint8_t, 4> a{};
  // An empty field reads as 0.
  for (int i = 0; i < 4; ++i) a[size_t(i)] = uint8_t(std::min(255, m_octets[size_t(i)]->text().toInt()));
  NtpServerAddressEdited(Record(), a);
}

void CNtpSetupDlg::OnListChosen(int row, int index) {
  const NtpAnswer a = NtpListChosen(Record(), m_state, row, index);
  // The clock restarts before layout, so the clock label is already cleared when the page is
  // redrawn.
  if (a.startClock) StartClock();
  Relayout();
}

void CNtpSetupDlg::StartClock() {
  m_clock.Stop();
  // The old time is cleared at once, so no stale city time shows while the query runs.
  static_cast<CSkinLabel*>(Control(791))->SetText(QString());
  if (!CityZoneOffset(NtpZone(Record(), m_state.facts))) {
    // A zone without an offset drops any pending query and leaves the clock blank.
    m_tickets.Cancel();
    m_awaiting = false;
    return;
  }
  // The query blocks for up to its budget: it runs apart, and only the
  // latest query's answer is taken.
  const uint32_t ticket = m_tickets.Begin();
  m_awaiting = true;
  // The settings are read on the page's thread and copied into the worker.
  const TimeServerSettings settings = LoadTimeServerSettings();
  static CQueryThreads s_threads;
  // The thread holds the mailbox by shared pointer and the page only by its handle, never by this.
  s_threads.Add(std::thread([box = m_mailbox, page = PageHandle(), ticket, settings] {
    std::unique_ptr<ITcpLink> link = MakeTcpLink();
    const TimeQueryResult r = GetNetworkTime(*link, settings);
    // The PC's clock is read after the query, so a fallback time matches the moment the answer
    // arrived.
    const int64_t pcNow = QDateTime::currentSecsSinceEpoch();
    {
      std::lock_guard<std::mutex> g(box->lock);
      box->answers.push_back({ticket, r, pcNow});
    }
    // Nothing happens when the page went meanwhile.
    PostMessage(page, WM_TIMER, kCityTimer);
  }));
}

void CNtpSetupDlg::TakeQueryAnswers() {
  std::vector<TimeQueryMailbox::Answer> answers;
  {
    std::lock_guard<std::mutex> g(m_mailbox->lock);
    // Answers are swapped out under the lock and handled after it is released, so a worker never
    // waits on the page's work.
    answers.swap(m_mailbox->answers);
  }
  for (const TimeQueryMailbox::Answer& a : answers) {
    // Answers from superseded or cancelled queries are dropped.
    if (!m_tickets.Take(a.ticket)) continue;
    m_awaiting = false;
    // A failed query shows the PC's clock.
    const int64_t utc = a.result.Ok() ? a.result.unixTime : a.pcNow;
    const auto t = CityTime(Record(), m_presets, NtpZone(Record(), m_state.facts), utc);
    // The zone may have lost its offset since the query began; in that case no clock starts.
    if (!t) continue;
    // The clock is based on the current tick, so its seconds count from the moment the answer was
    // taken.
    m_clock.Start(*t, TickMs());
    ShowClock();
  }
}

void CNtpSetupDlg::ShowClock() {
  if (!m_clock.Running()) return;
  static_cast<CSkinLabel*>(Control(791))
      ->SetText(QString::fromStdString(FormatCityTime(m_clock.Time(), Record().Get(FieldId::kDateOrder))));
}

LRESULT CNtpSetupDlg::OnPageMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER && w == kCityTimer) {
    // Answers are collected first, so a clock started by one of them shows at once, before the
    // step check.
    TakeQueryAnswers();
    if (m_clock.OnTimer(TickMs())) ShowClock();
    return 0;
  }
  return CSystemPageDlg::OnPageMessage(msg, w, l);
}

void CNtpSetupDlg::PaintOver(QPainter& p) {
  // The map is drawn only where the city rows are shown.
  if (m_state.facts.ntp && m_state.tab != 1) return;
  DrawSkinBitmap(&p, ResBitmap(kCityMapBitmap), kMap, true, 0);
  const int zone = NtpZone(Record(), m_state.facts);
  // Zone z's own bitmap is drawn into its strip, from x1 to x2 over the map's height. Zones 0 and
  // 24 show the bare map.
  if (const auto strip = CityZoneStrip(zone))
    DrawSkinBitmap(&p, ResBitmap(uint32_t(kCityMapBitmap + zone)), QRect(strip->x1, 97, strip->x2 - strip->x1, 200),
                   true, 0);
}

}  // namespace vidarc
