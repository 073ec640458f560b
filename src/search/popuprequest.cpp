#include "search/popuprequest.h"

namespace vidarc {

TimePopupAsk MakeTimePopupAsk(int kind, int secondsOfDay, int width) {
  TimePopupAsk ask;
  ask.kind = kind;
  ask.request.nCount = 3;
  ask.request.nValue = {secondsOfDay / 3600, secondsOfDay % 3600 / 60, secondsOfDay % 60};
  ask.request.nWidth = width;
  return ask;
}

}  // namespace vidarc
