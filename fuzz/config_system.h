// The System pages' part of config_fuzz (see config_fuzz.cpp for the input).
#pragma once
#include <cstddef>
#include <cstdint>

#include "setup/frame/pagemodel.h"

// Drives every System page's model over the record: reads of every row and
// value, then a round of actions on the shown rows, each checked (own or
// allowed fields only, legal values, shown cameras only, no login locking
// itself out, no write by a login without a user). The recorder's blocks
// come from the input past the record's page bytes: SYS_ETC_INFO at 10284,
// SYS_ETC_INFO_EX at 10604 and DST_INFO at 13804, each taken only whole.
void DriveSystemPages(vidarc::ConfigRecord& r, const vidarc::PageContext& context, bool session, int login,
                      uint8_t tickBits, const uint8_t* record, size_t length);
