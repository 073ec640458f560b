#pragma once
// A PTZ panel without a window: it answers the connection through its
// handle and records what it was told. Tests only.
#include <QObject>
#include <atomic>
#include <vector>

#include "net/ptzpadapi.h"
#include "platform/messages.h"

namespace fakes {

class PtzPanel : public QObject, public vidarc::IPtzPanel {
 public:
  PtzPanel()
      : port([this](vidarc::UINT msg, vidarc::WPARAM w, vidarc::LPARAM l) -> vidarc::LRESULT {
          messages.push_back({msg, w, l});
          return 0;
        }) {
    port.SetOwnerObject(this);
  }
  vidarc::HWND Handle() const { return port.GetSafeHwnd(); }

  int Mode() const override { return mode; }
  void SetMode(int m) override { mode = m; }
  void EnableArrows(bool on) override { arrows = on; }
  void SetPresetLook(int look) override { presetLook = look; }
  bool IsDomeMenu() const override { return dome; }
  void SetDomeMenu(bool on) override { dome = on; }
  void Bring() override { ++brought; }

  struct Posted {
    vidarc::UINT msg;
    vidarc::WPARAM w;
    vidarc::LPARAM l;
  };
  std::vector<Posted> messages;
  int mode = 0, presetLook = 0, brought = 0;
  bool arrows = false, dome = false;
  vidarc::CMsgPort port;
};

}  // namespace fakes
