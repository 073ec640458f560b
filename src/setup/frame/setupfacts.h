#pragma once
// What every setup page reads besides the record: the record's version and
// the flags the frame derives from it, and the recorder's model class. The
// frame fills these once when it opens; the members keep the frame's names.
#include <cstdint>
#include <optional>

#include "config/configrecord.h"

namespace vidarc {

// The model class by the hello record's product number; no recorder session
// (nullopt) gives 0.
int ModelClassOf(std::optional<uint8_t> productNumber);
// The low frame-rate step of the record pages: 6 from version 3.8, else 5.
int LowRateStepOf(RecordVersion v);
// The gate of the per-camera capability bytes: 1 from version 3.14.
uint8_t CamCapFlagsOf(RecordVersion v);

struct SetupFacts {
  uint8_t m_byVerMajor = 0;
  uint8_t m_byVerMinor = 0;
  int m_nModelClass = 0;
  int m_nLowRateStep = 5;
  uint8_t m_bCamCapFlags = 0;

  RecordVersion Version() const { return {m_byVerMajor, m_byVerMinor}; }
};

SetupFacts MakeSetupFacts(RecordVersion v, std::optional<uint8_t> productNumber);

}  // namespace vidarc
