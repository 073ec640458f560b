/*
 * Checks small platform helpers: trace output through a replaceable sink with a length cap,
 * mapping library names to files in the program folder, data and settings paths, OS and
 * file-version queries, and a manual-reset event.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/event.h"
#include "platform/library.h"
#include "platform/osinfo.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "util/text.h"

namespace vidarc {
namespace {

std::string g_captured;
// Assigns rather than appends, so only the latest printed text is kept.
void Capture(const char* text, size_t length) { g_captured.assign(text, length); }

TEST(Trace, LongTextIsCutTo1023) {
  SetDebugSink(&Capture);
  std::string big(2000, 'x');
  EXPECT_EQ(DebugPrint("%s", big.c_str()), 1023);
  EXPECT_EQ(g_captured.size(), 1023u);
  // "thread 3 ended\n" is 15 characters, and the count is returned uncut.
  EXPECT_EQ(DebugPrint("thread %d ended\n", 3), 15);
  EXPECT_EQ(g_captured, "thread 3 ended\n");
  SetDebugSink(nullptr);
  // With no sink set, trace output is dropped and reports 0 characters.
  EXPECT_EQ(Trace("discarded %d", 1), 0);
}

TEST(Library, NamesMapToAbsolutePathsOnly) {
  QTemporaryDir dir;
  std::string folder = TextToBytes(dir.path());
  // Library names resolve only against this folder, so the test points it at an empty temporary
  // directory.
  SetProgramFolder(folder);
  EXPECT_EQ(ResolveLibraryPath("H264_D1.dll"), "");  // not there yet
  EXPECT_EQ(LoadLibrary("H264_D1.dll"), nullptr);
  std::filesystem::copy_file(ResolveLibraryPath("mp4core.dll").empty() ? "/bin/true" : ResolveLibraryPath("mp4core.dll"),
                             folder + "/libH264_D1.so");
  // A name resolves only once its mapped file exists in the folder.
  EXPECT_EQ(ResolveLibraryPath("H264_D1.dll"), folder + "/libH264_D1.so");
  EXPECT_EQ(ResolveLibraryPath("evil.dll"), "");
  // An unknown name and a relative path that climbs out of the folder both resolve to empty.
  EXPECT_EQ(ResolveLibraryPath("../libH264_D1.so"), "");
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  // The folder is cleared so later tests do not resolve against a deleted directory.
  SetProgramFolder("");
}

TEST(Library, XvidcoreLoadsFromTheSystemAndExportsItsEntryPoints) {
  std::string p = ResolveLibraryPath("mp4core.dll");
  // The test is skipped, not failed, when the system library is missing.
  if (p.empty()) GTEST_SKIP() << "libxvidcore.so.4 is not installed";
  EXPECT_EQ(p[0], '/');
  HMODULE m = LoadLibrary("mp4core.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(GetProcAddress(m, "xvid_global"), nullptr);
  EXPECT_NE(GetProcAddress(m, "xvid_decore"), nullptr);
  FreeLibrary(m);
}

TEST(Paths, DataFolderAndJoin) {
  setenv("VIDARC_HOME", "/home/op", 1);
  EXPECT_EQ(DataFolder("Vidarc"), "/home/op/Vidarc");
  unsetenv("VIDARC_HOME");
  // Backslashes become slashes, and the slashes at the join are merged into one.
  EXPECT_EQ(JoinPath("/home/op/Vidarc", "Log\\morvid16.log"), "/home/op/Vidarc/Log/morvid16.log");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(SystemSettingsFile(), "/etc/vidarc/Vidarc.bin");
  QTemporaryDir dir;
  std::string deep = TextToBytes(dir.path()) + "/x/y/z";
  // Every missing parent directory of the path is created.
  EXPECT_TRUE(MakeDirs(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
}

TEST(OsInfo, ClassStartsAndOnlyOurFilesHaveAVersion) {
  EXPECT_EQ(GetOsClass(), 0);
  uint16_t w[4] = {};
  EXPECT_TRUE(GetFileVersion("/proc/self/exe", w));
  EXPECT_EQ(w[0], VIDARC_VERSION_MAJOR);
  // A file outside the program has no version to report.
  EXPECT_FALSE(GetFileVersion("/bin/sh", w));
}

TEST(Event, ManualResetStaysSet) {
  CEvent e;
  EXPECT_FALSE(e.Wait(1));
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  // A manual-reset event stays set after a successful wait until Reset is called.
  EXPECT_TRUE(e.Wait(0));
  e.Reset();
  EXPECT_FALSE(e.IsSet());
}

}  // namespace
}  // namespace vidarc
