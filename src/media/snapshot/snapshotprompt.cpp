/*
 * Runs the name prompt and turns the failed outcomes of a press into one status box.
 * PlanSnapshotFailureBox only builds the lines, and RunSnapshotFailureBox shows what it plans.
 */
#include "media/snapshot/snapshotprompt.h"

#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/textprompt.h"

namespace vidarc {

namespace {
// The names line stops growing past this many characters.
constexpr int kNamesLineChars = 80;
}  // namespace

std::optional<std::string> AskSnapshotName(QWidget* parent, uint8_t byAlpha) {
  CTextPromptDlg prompt(parent, byAlpha, ResText(kTextSnapshotName), true);
  if (prompt.DoModal() != IDOK) return std::nullopt;
  // QString::left cuts the name in UTF-16 units before the UTF-8 conversion.
  return prompt.m_strValue.left(kSnapshotNameMaxChars).toStdString();
}

std::optional<StatusBoxContent> PlanSnapshotFailureBox(const QString& headline,
                                                       const std::vector<SnapshotOutcome>& failed) {
  if (failed.empty()) return std::nullopt;
  QString names;
  size_t shown = 0;
  for (const SnapshotOutcome& o : failed) {
    const QString name = QString::fromStdString(o.fileName.empty() ? o.path : o.fileName);
    const QString next = names.isEmpty() ? name : names + QStringLiteral(", ") + name;
    // The first name always goes in, however long it is. A later name stops the list when it would
    // push the line past 80 characters. Example: with three 30-character names the line reaches
    // 30, then 62, then 94 > 80, so two names are shown and ", +1" is added.
    if (shown > 0 && next.size() > kNamesLineChars) break;
    names = next;
    ++shown;
  }
  if (shown < failed.size()) names += QStringLiteral(", +%1").arg(failed.size() - shown);
  StatusBoxContent box;
  box.buttons = StatusButtons::kOk;
  // Each of the box's lines is cut to 259 characters.
  box.lines.push_back(headline.left(259));
  box.lines.push_back(names.left(259));
  // Only the first failure's reason is shown, and a failure with an empty reason adds no third
  // line.
  if (!failed.front().reason.empty()) box.lines.push_back(QString::fromStdString(failed.front().reason).left(259));
  return box;
}

void RunSnapshotFailureBox(QWidget* owner, uint8_t byAlpha, const std::vector<SnapshotOutcome>& failed) {
  const std::optional<StatusBoxContent> box = PlanSnapshotFailureBox(ResText(kTextSnapshotsFailed), failed);
  if (box) RunSkinStatusBox(owner, byAlpha, *box);
}

}  // namespace vidarc
