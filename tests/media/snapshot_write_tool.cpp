// Saves the known test picture as channel 1 ("cam") into a folder through a
// snapshot saver, and prints what became of it: "saved: <file>" (exit 0)
// or "not saved: <file>: <reason>" (exit 1). Usage: snapshot_write_tool
// FOLDER FORMAT. The writer tests run it under another account.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "media/snapshot/snapshotsaver.h"
#include "picturetools.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: snapshot_write_tool FOLDER FORMAT\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  vidarc::SnapshotJob job;
  job.channel = 0;
  job.picture.form = vidarc::SnapshotPicture::Form::kRgb;
  job.picture.rgb = vidarc::test::KnownPicture(352, 288);
  job.picture.width = 352;
  job.picture.height = 288;
  job.picture.caption = "2009-05-13  08:00:00";
  job.format = std::atoi(argv[2]);
  job.name = "cam";
  job.folder = argv[1];
  vidarc::CSnapshotSaver saver(job);
  saver.DestroyWindow();
  const vidarc::SnapshotOutcome out = saver.Outcome();
  if (out.saved) {
    std::printf("saved: %s\n", out.fileName.c_str());
    return 0;
  }
  std::printf("not saved: %s: %s\n", out.fileName.c_str(), out.reason.c_str());
  return 1;
}
