#pragma once
// Runs the login dialog for the main window. Kept apart from the dialog's
// own header so that callers need none of the skin's headers.
#include <cstdint>
#include <string>

class QWidget;

namespace vidarc {

struct LoginChoice {
  std::string address;  // dotted whenever the name could be resolved
  int port = 2000;
  std::string userId;
  std::string password;
  std::string description;
  ~LoginChoice();  // wipes the password
};

// True when the operator confirmed; `out` then holds the login.
bool RunLoginDialog(QWidget* parent, uint8_t alpha, bool savePassword, const std::string& dataFolder,
                    LoginChoice& out);

}  // namespace vidarc
