#pragma once
// What a content page of the local setup dialog asks of the frame it sits
// in (localsetupdlg.h), and what the frame asks of the main window. The
// pages reach the frame only through ILocalPageFrame, so the frame holds its
// pages without the pages knowing the frame's class.
//
// User-interface thread only.
#include <QString>
#include <optional>

class QWidget;

namespace vidarc {

struct LocalSettings;
struct LocalPickListRequest;

// What the dialog needs of the main window.
class ILocalSetupHost {
 public:
  virtual ~ILocalSetupHost() = default;
  // The program runs as a player only (no data folder to choose).
  virtual bool PlayerMode() const = 0;
  // The display window shows video: live, remote or local playback.
  virtual bool ShowsVideo() const = 0;
  // The folder browser, titled `title`: the chosen folder, nothing when
  // the operator cancelled.
  virtual std::optional<QString> BrowseFolder(QWidget* owner, const QString& title) = 0;
  // A skinned box of one line with OK, over `owner`.
  virtual void ShowNotice(QWidget* owner, const QString& line) = 0;
};

// Where every content page sits in the frame.
constexpr int kLocalPageX = 197, kLocalPageY = 83, kLocalPageW = 403, kLocalPageH = 417;

class ILocalPageFrame {
 public:
  virtual ~ILocalPageFrame() = default;
  // The window the pages are children of.
  virtual QWidget* FrameWidget() = 0;
  virtual ILocalSetupHost* Host() const = 0;
  // The working copy of the local settings that the pages edit in place.
  virtual LocalSettings* Copy() const = 0;
  // Closes any open pick list and opens a new one for `page`'s row.
  virtual void OpenPickList(QWidget* page, int row, const LocalPickListRequest& req, bool grid) = 0;
  virtual void ClosePickList() = 0;
  // When `page` is one of the frame's open content pages, closes every
  // page and the pick list and says so; otherwise leaves all as it is.
  virtual bool ClosePagesIfOpen(const QWidget* page) = 0;
};

}  // namespace vidarc
