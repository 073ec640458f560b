#pragma once
// The application object: checks the system, runs the main window modally and
// ends the process when it closes.
namespace vidarc {
int RunMainApp(int argc, char** argv);
}  // namespace vidarc
