#pragma once
// S-Save and S-Load: storing the display window's arrangement under a name,
// and bringing one back, chosen from the list or (at every start of live
// video) the most recently used one.
//
// The commands run on the user-interface thread over IScreenLayoutHost, the
// few things they need of the main window: its display window, its live
// commands, the data folder and the two dialogs.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/screenlayouts.h"
#include "resources/controlids.h"

class QWidget;

namespace vidarc {

class IMainDisplay;

// The main window's live commands that applying a layout uses.
class ILayoutLiveCommands {
 public:
  virtual ~ILayoutLiveCommands() = default;
  // Asks the recorder for the channels now shown (LIVE_REQ during live
  // video, also while its start is still unanswered).
  virtual void SendViewMask() = 0;
  virtual void SetButtonLook(int id, ButtonLook look) = 0;
  // Keeps the selected audio channel on a shown channel.
  virtual void ChooseAudioChannel(bool force) = 0;
  virtual void RepaintDisplay() = 0;
};

// Puts a record on the display window (pane order, no signal mask, layout
// and page, page hold released), asks the recorder for the channels shown,
// lights the split button of the layout (and, for one pane, the channel's
// button) and keeps the audio channel on a shown channel. The display
// window's own guards still refuse an order that is not a permutation and a
// layout code it does not know.
void ApplyScreenLayout(const ScreenLayoutRecord& rec, IMainDisplay& display, ILayoutLiveCommands& live);

class IScreenLayoutHost : public ILayoutLiveCommands {
 public:
  // The display window; null when there is none.
  virtual IMainDisplay* LayoutDisplay() = 0;
  // Whether the display shows live video.
  virtual bool ShowsLive() const = 0;
  virtual std::string LayoutDataFolder() const = 0;
  virtual int LayoutDateFormat() const = 0;
  // The name prompt: the typed name (maybe empty) after OK, nothing after
  // Cancel or Escape.
  virtual std::optional<std::string> AskLayoutName() = 0;
  // The layout list over the table read from the file (the dialog may
  // delete records, rewriting the file): the chosen record's name after OK,
  // nothing after Cancel.
  virtual std::optional<std::string> ChooseLayout(CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) = 0;
};

// S-Save: only during live video. A cancelled prompt stores nothing; an
// empty name becomes the date and time.
void SaveScreenLayout(IScreenLayoutHost& host);
// S-Load (automatic false) and the restore at the start of live video
// (automatic true, the most recently used record). Only during live video.
void LoadScreenLayout(IScreenLayoutHost& host, bool automatic);

// The dialogs as the main window runs them. The prompt's caption is text
// 6311; alpha is the prompt's opacity.
std::optional<std::string> RunLayoutNamePrompt(QWidget* parent, uint8_t alpha);
std::optional<std::string> RunLayoutList(QWidget* parent, CScreenLayoutFile& file,
                                         std::vector<ScreenLayoutRecord>& table);

}  // namespace vidarc
