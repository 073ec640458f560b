#include "app/layoutcmds.h"

#include <ctime>

#include "app/mainlayout.h"
#include "app/screenposlistdlg.h"
#include "app/maindisplay.h"
#include "ui/respack.h"
#include "ui/textprompt.h"
#include "util/text.h"

namespace vidarc {

namespace {

constexpr uint32_t kTextLayoutNamePrompt = 6311;

uint32_t UtcNow() {
  const std::time_t t = std::time(nullptr);
  return t < 0 ? 0u : uint32_t(t);
}

bool InLiveView(IScreenLayoutHost& host) { return host.LayoutDisplay() && host.ShowsLive(); }

}  // namespace

void ApplyScreenLayout(const ScreenLayoutRecord& rec, IMainDisplay& display, ILayoutLiveCommands& live) {
  display.PaneOrder().SetPaneOrder(rec.paneOrder);
  display.SetSignalMask(0);
  display.SetLayoutPage(rec.layout, rec.page);
  display.SetHoldPage(false);
  live.SendViewMask();
  // The split button of the layout is lit as a split button press would
  // light it; with one pane the button of the channel shown is lit too.
  for (int i = 0; i < 9; ++i) live.SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
  for (int i = 0; i < 9; ++i)
    if (kSplitLayoutCodes[i] == rec.layout) live.SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kLit);
  for (int c = 0; c < 16; ++c) live.SetButtonLook(IDC_CHANNEL_FIRST + c, ButtonLook::kNormal);
  if (rec.layout == 0) {
    const int c = display.PaneOrder().GetPaneChannel(display.GetLayoutPage());
    if (c >= 0 && c < 16) live.SetButtonLook(IDC_CHANNEL_FIRST + c, ButtonLook::kLit);
  }
  live.ChooseAudioChannel(true);
  live.RepaintDisplay();
}

void SaveScreenLayout(IScreenLayoutHost& host) {
  IMainDisplay* display = host.LayoutDisplay();
  if (!InLiveView(host)) return;
  const std::optional<std::string> name = host.AskLayoutName();
  if (!name) return;
  ScreenLayoutRecord rec;
  SetScreenLayoutName(rec, *name);
  int code = 0;
  display->GetLayout(&code);
  rec.layout = code;
  rec.page = display->GetLayoutPage();
  for (int p = 0; p < kScreenLayoutPanes; ++p) rec.paneOrder[p] = display->PaneOrder().GetPaneChannel(p);
  const uint32_t now = UtcNow();
  CScreenLayoutFile(host.LayoutDataFolder()).Store(rec, now, DateTimeLayoutName(host.LayoutDateFormat(), now));
}

void LoadScreenLayout(IScreenLayoutHost& host, bool automatic) {
  if (!InLiveView(host)) return;
  CScreenLayoutFile file(host.LayoutDataFolder());
  std::vector<ScreenLayoutRecord> table;
  const int count = file.Read(table);
  ScreenLayoutRecord chosen;
  if (automatic) {
    if (count == 0) return;
    chosen = table[0];
  } else {
    const std::optional<std::string> name = host.ChooseLayout(file, table);
    if (!name) return;
    // The record is found again by its name: rows of equal times may come
    // back from the file in another order.
    file.Read(table);
    bool found = false;
    for (const ScreenLayoutRecord& r : table)
      if (r.name[0] != 0 && ScreenLayoutName(r) == *name) {
        chosen = r;
        found = true;
        break;
      }
    if (!found) return;
  }
  // The dialog ran its own loop: the display window may have left live
  // video meanwhile.
  IMainDisplay* display = host.LayoutDisplay();
  if (!InLiveView(host)) return;
  // Used now: it sorts first the next time.
  const uint32_t now = UtcNow();
  file.Store(chosen, now, DateTimeLayoutName(host.LayoutDateFormat(), now));
  ApplyScreenLayout(chosen, *display, host);
}

std::optional<std::string> RunLayoutNamePrompt(QWidget* parent, uint8_t alpha) {
  CTextPromptDlg prompt(parent, alpha, ResText(kTextLayoutNamePrompt), true);
  if (prompt.DoModal() != IDOK) return std::nullopt;
  return TextToBytes(prompt.m_strValue);
}

std::optional<std::string> RunLayoutList(QWidget* parent, CScreenLayoutFile& file,
                                         std::vector<ScreenLayoutRecord>& table) {
  CScreenPosListDlg dlg(parent, 255, &table, &file);
  if (dlg.DoModal() != IDOK) return std::nullopt;
  const int s = dlg.m_nSelected;
  if (s < 0 || s >= int(table.size()) || table[size_t(s)].name[0] == 0) return std::nullopt;
  return ScreenLayoutName(table[size_t(s)]);
}

}  // namespace vidarc
