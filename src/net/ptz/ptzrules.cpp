/*
 * Holds the PTZ pads' rules as plain functions over plain data. PressPtzKey changes the keypad
 * state in place and returns what the caller must do (send, start a learning run, open the dome
 * menu, close), and LookOf turns that state into which buttons are lit or shown. SnapToArea pulls
 * a dragged pad's edges onto the video area's edges, and SnapDomePad first makes the dome pad
 * cling beside the panel, then applies SnapToArea so the area has the last word.
 */
#include "net/ptz/ptzrules.h"

namespace vidarc {

PtzKeyResult PressPtzKey(PtzKeypadState& s, PtzKey key, int digit, bool presetRight) {
  PtzKeyResult r;
  r.handled = true;
  switch (key) {
    case PtzKey::kPreset:
      s = {false, kPtzSubCall, 0};
      break;
    case PtzKey::kLearn:
      s = {true, kPtzSubCall, 0};
      break;
    case PtzKey::kSet:
      // Without the preset right, an empty result (handled false) comes back and the state stays
      // as it was.
      if (!presetRight) return {};
      s.subMode = kPtzSubSet;
      s.number = 0;
      break;
    case PtzKey::kCall:
      s.subMode = kPtzSubCall;
      s.number = 0;
      break;
    case PtzKey::kTour:
      // Tour toggles: a second press goes back to Call.
      s.subMode = s.subMode == kPtzSubTour ? kPtzSubCall : kPtzSubTour;
      s.number = 0;
      break;
    case PtzKey::kDigit:
      // Learn mode keeps one digit, Tour accepts only 1-4, and otherwise digits append, keeping
      // the last three: 12 then 3 gives 123, then 4 gives 1234 % 1000 = 234.
      if (digit < 0 || digit > 9) return {};
      if (s.learn)
        s.number = digit;
      else if (s.subMode == kPtzSubTour)
        s.number = digit >= 1 && digit <= 4 ? digit : 0;
      else
        s.number = s.number == 0 ? digit : (s.number * 10 + digit) % 1000;
      break;
    case PtzKey::kOk:
      // OK with no number does nothing and the keypad stays open.
      if (s.number <= 0) return {};
      r.send = true;
      r.number = s.number;
      // Preset mode gives Set 0, Call 1, Tour 9; learn mode gives Call 4 and Set or Tour 2, and
      // only 2 starts a learning run.
      if (!s.learn)
        r.modeCode = s.subMode == kPtzSubTour ? 9 : s.subMode;
      else
        r.modeCode = s.subMode == kPtzSubCall ? 4 : 2;
      r.startsLearning = r.modeCode == 2;
      r.close = true;
      break;
    case PtzKey::kDome:
      if (!presetRight) return {};
      r.dome = true;
      r.close = true;
      break;
  }
  return r;
}

PtzKeypadLook LookOf(const PtzKeypadState& s) {
  PtzKeypadLook l;
  l.presetSelected = !s.learn;
  l.learnSelected = s.learn;
  l.setSelected = s.subMode == kPtzSubSet;
  l.callSelected = s.subMode == kPtzSubCall;
  l.tourSelected = s.subMode == kPtzSubTour;
  l.zeroShown = !s.learn;
  l.tourShown = !s.learn && s.subMode != kPtzSubSet;
  return l;
}

QRect SnapToArea(QRect pad, const QRect& area) {
  if (area.isNull()) return pad;
  const int w = pad.width(), h = pad.height();
  const int areaRight = area.x() + area.width(), areaBottom = area.y() + area.height();
  // A negative difference means the edge has passed the area's edge, so it snaps as well; the
  // right and bottom checks run second and win when a pad is larger than the area.
  if (pad.x() - area.x() < kPtzSnap) pad.moveLeft(area.x());
  if (pad.y() - area.y() < kPtzSnap) pad.moveTop(area.y());
  if (areaRight - (pad.x() + w) < kPtzSnap) pad.moveLeft(areaRight - w);
  if (areaBottom - (pad.y() + h) < kPtzSnap) pad.moveTop(areaBottom - h);
  return pad;
}

QRect SnapDomePad(QRect pad, const QRect& panel, const QRect& area) {
  if (!panel.isNull()) {
    const int w = pad.width();
    const int padLeft = pad.x(), padRight = pad.x() + w;
    const int panelLeft = panel.x(), panelRight = panel.x() + panel.width();
    const bool overlapsVertically = pad.y() < panel.y() + panel.height() && pad.y() + pad.height() > panel.y();
    bool cling = false;
    if (overlapsVertically) {
      // Beside the panel on the right: a gap under kPtzSnap closes, e.g. panel right 300 and pad
      // left 315 puts the pad at 300.
      if (padLeft >= panelRight) {
        if (padLeft - panelRight < kPtzSnap) {
          pad.moveLeft(panelRight);
          cling = true;
        }
      } else if (padRight <= panelLeft) {
        if (panelLeft - padRight < kPtzSnap) {
          pad.moveLeft(panelLeft - w);
          cling = true;
        }
      } else {
        // Over the panel: pushed out to the side nearer its own centre,
        // unless that side passes the area's edge.
        const bool right = padLeft * 2 + w > panelLeft + panelRight;
        const bool rightFits = area.isNull() || panelRight + w <= area.x() + area.width();
        const bool leftFits = area.isNull() || panelLeft - w >= area.x();
        // The preferred side is used if it fits; otherwise the right is used only when the left
        // does not fit.
        pad.moveLeft((right && rightFits) || (!right && !leftFits) ? panelRight : panelLeft - w);
        cling = true;
      }
    }
    // A clinging pad lines its top up with the panel's top.
    if (cling) pad.moveTop(panel.y());
  }
  return SnapToArea(pad, area);
}

}  // namespace vidarc
