#pragma once
// What the record pages' actions must keep, beyond what every page action
// keeps (propertyrun.h): each returns what is wrong, or an empty string. No
// test framework here, so that config_fuzz checks the same.
#include <string>
#include <vector>

#include "setup/record/copycam.h"
#include "setup/record/gridpages.h"
#include "setup/record/recgrid.h"
#include "setup/record/recmore.h"
#include "setup/record/recoption.h"
#include "setup/record/recordsetup.h"

namespace vidarc::test {

// A record grid action: only the page's own arrays, only shown rows; a row
// written rate 0 or switched off has audio 0; a camera not in use is given
// no rate, On or audio; a rate written within the budget where the page holds
// it; every ticked row shown with an enabled box.
std::string GridProblem(const RecGridModel& model, const PageContext& ctx, const ConfigRecord& after,
                        const PageChange& change, const GridShow& show);
// A record option choice: options only; the value chosen (when a type)
// stands in no other row.
std::string OptionProblem(const ConfigRecord& after, const PageChange& change, int row, int index);
// The motion page writes only the shown camera's block, the schedule page
// only the week; every grid cell shows what its byte holds.
std::string MotionProblem(const MotionRegionModel& model, const ConfigRecord& after, const PageChange& change);
std::string ScheduleProblem(const RecScheduleModel& model, const ConfigRecord& after, const PageChange& change);
// General record settings: its own fields and the rate pages' arrays of the
// shown cameras; a camera not in use is given no rate.
std::string RecordSetupProblem(const PageContext& ctx, const ConfigRecord& after, const PageChange& change);
// A copy writes only the kind's arrays of the targets, and only when it
// reopens the page; what it wrote passes CheckCopy.
std::string CopyProblem(const CopyCamModel& model, const PageContext& ctx, const ConfigRecord& after,
                        const CopyOutcome& outcome);
// The More page writes only the shown camera's block; no camera stands in
// two rows of a camera where it did not before.
std::string MoreProblem(const RecMoreModel& model, const std::vector<uint8_t>& before, const ConfigRecord& after,
                        const PageChange& change);

}  // namespace vidarc::test
