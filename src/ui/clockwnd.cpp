/*
 * Turns calendar fields into digit-cell indexes and paints them from bitmap strips.
 * ComputeClockDigits maps a std::tm to six time cells, eight date cells and a mark. DateCells
 * orders the date cells, with dashes, for a date format. Tick runs every 100 ms: it picks the time
 * source by mode and owner state, keeps the new digits and asks the owner to repaint Area. Draw
 * then paints m_digits using the cell positions of mode 0 or of the small clock.
 */
#include "ui/clockwnd.h"

#include <QPainter>
#include <QTimerEvent>
#include <QWidget>
#include <cstdio>

#include "ui/respack.h"
#include "ui/skin.h"

namespace vidarc {

ClockDigits ComputeClockDigits(const std::tm& f, bool hour24) {
  ClockDigits d;
  char t[32], dt[32];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", f.tm_hour, f.tm_min, f.tm_sec);
  std::snprintf(dt, sizeof dt, "%04d-%02d-%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday);
  // These are the digit positions in "HH:MM:SS" and "YYYY-MM-DD", skipping the separators.
  const int ti[6] = {0, 1, 3, 4, 6, 7};
  const int di[8] = {0, 1, 2, 3, 5, 6, 8, 9};
  for (int i = 0; i < 6; ++i) d.time[size_t(i)] = uint8_t(t[ti[i]] - '0');
  for (int i = 0; i < 8; ++i) d.date[size_t(i)] = uint8_t(dt[di[i]] - '0');
  if (hour24) {
    d.mark = 13;
    return d;
  }
  const int h = f.tm_hour;
  constexpr uint8_t kBlank = 13;
  // Some 12-hour traces, where 13 is a blank cell. Hour 0 shows 12 with mark 10. Hour 15 turns
  // cells 1,5 into blank,3 with mark 11. Hour 20 turns 2,0 into blank,8. Hour 22 turns 2,2 into
  // 1,0.
  if (h == 0) { d.mark = 10; d.time[0] = 1; d.time[1] = 2; }
  else if (h <= 9) { d.mark = 10; d.time[0] = kBlank; }
  else if (h <= 11) { d.mark = 10; }
  else if (h == 12) { d.mark = 11; }
  else if (h <= 19) { d.mark = 11; d.time[0] = kBlank; d.time[1] = uint8_t(d.time[1] - 2); }
  else if (h <= 21) { d.mark = 11; d.time[0] = kBlank; d.time[1] = uint8_t(d.time[1] + 8); }
  else { d.mark = 11; d.time[0] = 1; d.time[1] = uint8_t(d.time[1] - 2); }
  return d;
}

std::vector<uint8_t> DateCells(const ClockDigits& d, int fmt) {
  const uint8_t dash = 10;
  const auto& x = d.date;
  switch (fmt) {
    case 0: return {x[0], x[1], x[2], x[3], dash, x[4], x[5], dash, x[6], x[7]};
    case 1: return {x[4], x[5], dash, x[6], x[7], dash, x[0], x[1], x[2], x[3]};
    case 2: return {x[6], x[7], dash, x[4], x[5], dash, x[0], x[1], x[2], x[3]};
    default: return {};
  }
}

CClockWnd::CClockWnd(QWidget* owner, uint8_t mode, OwnerState state)
    : QObject(owner), m_mode(mode), m_owner(owner), m_state(std::move(state)) {
  const uint32_t ids[5] = {1591, 1590, 1593, 1592, 1594};
  for (int i = 0; i < 5; ++i) m_bmp[size_t(i)] = ResBitmap(ids[i]);
  // Ticking once before the timer starts gives the owner digits and a repaint without waiting 100
  // ms.
  Tick();
  m_timer = startTimer(100);
}

CClockWnd::~CClockWnd() { DestroyWindow(); }

void CClockWnd::DestroyWindow() {
  if (m_timer) killTimer(m_timer);
  m_timer = 0;
}

void CClockWnd::timerEvent(QTimerEvent* e) {
  if (e->timerId() == m_timer) Tick();
}

void CClockWnd::Tick() {
  std::tm f{};
  if (m_mode == 1) {
    // A playback clock that has a videoTime provider overwrites the producers' m_time on every
    // tick. A negative time is stored back as 0, so gmtime_r never gets one.
    if (m_state.videoTime) m_time.store(m_state.videoTime());
    int32_t t = m_time.load();
    if (t < 0) {
      m_time.store(0);
      t = 0;
    }
    std::time_t tt = t;
    gmtime_r(&tt, &f);
  } else if (m_state.showsVideo && m_state.showsVideo()) {
    std::time_t tt = m_state.videoTime ? m_state.videoTime() : m_time.load();
    gmtime_r(&tt, &f);
  } else {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &f);
  }
  // When a call-back is missing, the clock uses 24-hour time and date format 0.
  m_hour24 = m_state.hour24 ? m_state.hour24() : true;
  const int format = m_state.dateFormat ? m_state.dateFormat() : 0;
  const ClockDigits digits = ComputeClockDigits(f, m_hour24);
  // The clock ticks ten times a second but its face changes once a second
  // at most: the owner repaints it only then, not the same digits again.
  if (m_shown && digits == m_digits && format == m_dateFormat) return;
  m_digits = digits;
  m_dateFormat = format;
  if (m_owner) {
    m_owner->update(Area());
    // m_shown is set only once a repaint has been requested, so the unchanged-digits shortcut
    // never skips the first paint.
    m_shown = true;
  }
}

QRect CClockWnd::Area() const {
  // The mode 0 area runs from x 29 to 182 (165+17) and from y 669 to 703 (692+11). This covers the
  // mark, the time cells and the date row.
  return m_mode == 0 ? QRect(29, 669, 165 + 17 - 29, 692 + 11 - 669) : QRect(518, 670, 666 - 518, 9);
}

void CClockWnd::Draw(QPainter& p) const {
  auto cell = [&p](const QPixmap& strip, int x, int y, int w, int h, int k) {
    DrawSkinBitmap(&p, strip, QRect(x, y, w, h), false, k);
  };
  const ClockDigits& d = m_digits;
  const std::vector<uint8_t> date = DateCells(d, m_dateFormat);
  if (m_mode == 0) {
    const QPixmap& big = m_bmp[0];
    cell(big, 29, 669, 17, 20, d.mark);
    const int xs[6] = {46, 63, 97, 114, 148, 165};
    for (int i = 0; i < 6; ++i) cell(big, xs[i], 669, 17, 20, d.time[size_t(i)]);
    // Cell 12 fills the two gaps between digit pairs, at x 80 and x 131.
    cell(big, 80, 669, 17, 20, 12);
    cell(big, 131, 669, 17, 20, 12);
    for (size_t i = 0; i < date.size(); ++i) cell(m_bmp[1], 98 + 8 * int(i), 692, 8, 11, date[i]);
    return;
  }
  // The small indicator uses cell 2 for 24-hour time, cell 1 when the mark is 11, and cell 0
  // otherwise.
  cell(m_bmp[4], 518, 670, 18, 9, m_hour24 ? 2 : (d.mark == 11 ? 1 : 0));
  const int xs[6] = {538, 545, 557, 564, 576, 583};
  // The 13 that ComputeClockDigits uses for a blank hour tens digit is drawn as cell 11 of this
  // strip.
  for (int i = 0; i < 6; ++i) cell(m_bmp[2], xs[i], 670, 7, 9, d.time[size_t(i)] == 13 ? 11 : d.time[size_t(i)]);
  cell(m_bmp[2], 551, 670, 7, 9, 10);
  cell(m_bmp[2], 570, 670, 7, 9, 10);
  static const int x0[10] = {600, 607, 614, 621, 627, 633, 640, 646, 652, 659};
  static const int x12[10] = {600, 607, 613, 619, 626, 632, 638, 645, 652, 659};
  // Each table has ten entries, one per DateCells cell. An unknown format yields no cells, so no
  // date is drawn.
  const int* xd = m_dateFormat == 0 ? x0 : x12;
  for (size_t i = 0; i < date.size(); ++i) cell(m_bmp[3], xd[i], 670, 7, 9, date[i]);
}

}  // namespace vidarc
