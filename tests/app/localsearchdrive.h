#pragma once
// What the tests do on the local search window's panels as an operator
// does: the date panel's moment chosen as its popups answer.
#include "search/localsearchdlg.h"
#include "util/calendar.h"
#include "util/timeconv.h"

namespace vidarc::test {

// The date panel set to second t: the year, month and day lists in the
// order its labels show them (the day last, once its month is known), then
// the time's sliders.
inline void ChooseMoment(CLocalDateTimeDlg* dt, int32_t t) {
  const DateTimeFields f = WallFields(t);
  for (int pos = 0; pos < 3; ++pos) {
    if (dt->Model().FieldAt(pos) == DateField::kYear) dt->OnListSelected(pos, f.year - 2000);
    if (dt->Model().FieldAt(pos) == DateField::kMonth) dt->OnListSelected(pos, f.month);
  }
  for (int pos = 0; pos < 3; ++pos)
    if (dt->Model().FieldAt(pos) == DateField::kDay) dt->OnListSelected(pos, f.day);
  dt->OnTimeSelected(1, f.hour, f.minute, f.second);
}

}  // namespace vidarc::test
