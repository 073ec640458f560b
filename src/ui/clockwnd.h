#pragma once
// The clock in the bottom strip of the main window, drawn from digit
// pictures: the live clock (mode 0) shows the time of the pictures on the
// screen while video is shown, else the PC's local time; a playback clock
// (mode 1) shows a playback position under the position slider.
//
// Producers write m_time from any thread. A 100 ms timer on the
// user-interface thread works out the digits and asks the owner to repaint
// the clock's area; the owner calls Draw from its paint.
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace vidarc {

struct ClockDigits {
  std::array<uint8_t, 6> time{};  // hour tens, units, minute tens, units, second tens, units (cells)
  uint8_t mark = 13;              // 10 AM, 11 PM, 13 none
  std::array<uint8_t, 8> date{};  // year (4), month (2), day (2)
  bool operator==(const ClockDigits&) const = default;
};

// The digits for calendar fields; hour24: the owner's 24-hour setting.
ClockDigits ComputeClockDigits(const std::tm& fields, bool hour24);
// The ten date cells in the order of a date format (0 Y-M-D, 1 M-D-Y,
// 2 D-M-Y); empty for any other format. The dash is cell 10.
std::vector<uint8_t> DateCells(const ClockDigits& d, int dateFormat);

class CClockWnd : public QObject {
  Q_OBJECT
 public:
  // What the clock reads of its owner each time.
  struct OwnerState {
    std::function<bool()> showsVideo;  // the display window exists with a mode above 0
    std::function<bool()> hour24;
    std::function<int()> dateFormat;
    // The time of the pictures shown (else m_time); a playback clock given
    // one takes its time from it at every step instead of from a producer.
    std::function<int32_t()> videoTime;
  };

  CClockWnd(QWidget* owner, uint8_t mode, OwnerState state);
  ~CClockWnd() override;
  // Stops the clock (owners call it before deleting it).
  void DestroyWindow();

  // One step of the timer: work out the digits, ask for a repaint.
  void Tick();
  // Draws the clock into the owner's painter.
  void Draw(QPainter& p) const;
  // The owner's area the clock covers.
  QRect Area() const;
  const ClockDigits& Digits() const { return m_digits; }

  std::atomic<int32_t> m_time{0};
  uint8_t m_mode;

 protected:
  void timerEvent(QTimerEvent*) override;

 private:
  QWidget* m_owner;
  OwnerState m_state;
  std::array<QPixmap, 5> m_bmp;  // 1591, 1590, 1593, 1592, 1594
  ClockDigits m_digits;
  int m_dateFormat = 0;
  bool m_hour24 = true;
  bool m_shown = false;  // the owner was asked to paint the digits once
  int m_timer = 0;
};

}  // namespace vidarc
