// Every test program runs with a QApplication, so that message delivery,
// timers and widgets work the same way as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // A QThread's own thread lets go of Qt's data for it only as it exits,
  // after wait() has returned; a thread that the last test ended must get
  // that far before the leak check that runs as the process exits.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return result;
}
