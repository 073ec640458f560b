/*
 * Turns the record's version and the hello record's product number into the frame's facts, each
 * derived value by a function of its own that MakeSetupFacts calls once.
 */
#include "setup/frame/setupfacts.h"

namespace vidarc {

// Product numbers 1 and 8 share class 1, and any number not listed gives 0, as no session does.
int ModelClassOf(std::optional<uint8_t> productNumber) {
  if (!productNumber) return 0;
  switch (*productNumber) {
    case 1:
    case 8:
      return 1;
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 4;
    default:
      return 0;
  }
}

int LowRateStepOf(RecordVersion v) { return AtLeast(v, 3, 8) ? 6 : 5; }

uint8_t CamCapFlagsOf(RecordVersion v) { return AtLeast(v, 3, 14) ? 1 : 0; }

SetupFacts MakeSetupFacts(RecordVersion v, std::optional<uint8_t> productNumber) {
  SetupFacts f;
  f.m_byVerMajor = v.major;
  f.m_byVerMinor = v.minor;
  f.m_nModelClass = ModelClassOf(productNumber);
  f.m_nLowRateStep = LowRateStepOf(v);
  f.m_bCamCapFlags = CamCapFlagsOf(v);
  return f;
}

}  // namespace vidarc
