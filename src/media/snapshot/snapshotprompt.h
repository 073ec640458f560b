#pragma once
// The two boxes around a Save press: the name prompt before the savers
// start, and the one box that names the pictures that were not saved when
// the savers are disposed of.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/snapshot/snapshotwriter.h"
#include "ui/statusbox.h"

class QWidget;

namespace vidarc {

// Texts of the resource pack.
constexpr uint32_t kTextSnapshotName = 6063;     // the name prompt's caption
constexpr uint32_t kTextSnapshotsFailed = 6107;  // heads the box of pictures not saved

// Asks for the snapshots' name in the skinned text prompt (byAlpha: opacity
// entry 0). Nothing after Cancel or Escape (no snapshot is saved); after OK
// the typed name, at most 100 characters, empty for time-based names.
std::optional<std::string> AskSnapshotName(QWidget* parent, uint8_t byAlpha);

// The box for the savers that did not save: the headline, the file names
// (as many as fit one line, then "+n" for the rest) and the first reason.
// Nothing when every saver saved.
std::optional<StatusBoxContent> PlanSnapshotFailureBox(const QString& headline,
                                                       const std::vector<SnapshotOutcome>& failed);
// Shows that box, skinned (byAlpha: opacity entry 8), when there is one.
void RunSnapshotFailureBox(QWidget* owner, uint8_t byAlpha, const std::vector<SnapshotOutcome>& failed);

}  // namespace vidarc
