/*
 * Maps the program's library names to absolute paths, loads them with dlopen, and wraps dlsym and
 * dlclose under the traditional call names. ProgramFolder works out the running executable's
 * folder on first use, caches it under a mutex, and lets SetProgramFolder replace it.
 * ResolveLibraryPath looks in that folder for libraries built beside the program and in a fixed
 * list of folders for system libraries. LoadLibrary refuses any result that is not an absolute
 * path.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace vidarc {
namespace {

// Guards g_folder, which ProgramFolder and SetProgramFolder may read and write from any thread.
std::mutex g_folderLock;
std::string g_folder;

std::string ExeFolder() {
  std::error_code ec;
  // The error_code overload makes a failed link read give an empty folder instead of throwing.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

bool IsFile(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string ProgramFolder() {
  std::lock_guard<std::mutex> g(g_folderLock);
  // An empty cache is filled again on each call, so a failed lookup is retried, and setting an
  // empty folder turns detection back on.
  if (g_folder.empty()) g_folder = ExeFolder();
  return g_folder;
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(g_folderLock);
  g_folder = folder;
}

std::string ResolveLibraryPath(const std::string& name) {
  if (name == "mp4core.dll") {
    static const char* const kSystemDirs[] = {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
                                              "/usr/lib64", "/usr/lib", "/lib/x86_64-linux-gnu"};
    // Folders are tried in order and the first regular file wins, so the x86_64 folder is checked
    // before /usr/lib64.
    for (const char* d : kSystemDirs) {
      std::string p = std::string(d) + "/libxvidcore.so.4";
      if (IsFile(p)) return p;
    }
    return {};
  }
  std::string file;
  if (name == "H264_D1.dll") file = "libH264_D1.so";
  else return {};
  std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  std::string p = folder + "/" + file;
  return IsFile(p) ? p : std::string();
}

HMODULE LoadLibrary(const std::string& name) {
  std::string path = ResolveLibraryPath(name);
  // The leading-slash check keeps a relative folder given to SetProgramFolder from reaching dlopen
  // as a path relative to the current folder.
  if (path.empty() || path[0] != '/') return nullptr;
  // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at the first
  // call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(HMODULE module, const char* symbol) {
  if (module == nullptr || symbol == nullptr) return nullptr;
  return dlsym(module, symbol);
}

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}

}  // namespace vidarc
