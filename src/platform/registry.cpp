/*
 * Stores typed settings values in an INI file through QSettings, keyed like registry paths. Every
 * read and write goes through WithSettings, which holds one mutex, chooses the file on first use,
 * and checks its size before opening a fresh QSettings. Get and Set put a one-character type tag
 * ('s', 'd' or 'b') before each stored byte array, so reading a value as the wrong type fails. An
 * oversized file is renamed aside, and RegistrySetAside reports the new name. Dwords are stored as
 * four little-endian bytes, and RegGetDword also accepts an untagged decimal number.
 */
#include "platform/registry.h"

#include <sys/stat.h>

#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/trace.h"
#include "util/text.h"

namespace vidarc {
namespace {

// Guards all three globals and serialises every access to the file within this process.
std::mutex g_lock;
std::string g_file;
std::string g_setAside;

std::string DefaultFile() {
  if (const char* env = std::getenv("VIDARC_REGISTRY"); env && *env) return env;
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QStringLiteral("/tmp");
  // VIDARC_REGISTRY replaces the whole path; otherwise the file sits in a fixed subfolder of the
  // user's configuration location.
  return TextToBytes(base) + "/Ostrel/Vidarc.conf";
}

// Value paths: the key with its backslashes as groups, then the value name.
// A type tag travels with each value so a read of the wrong type fails.
QString Path(const std::string& key, const std::string& value) {
  std::string k = key;
  // Backslashes become QSettings group separators, so key "A\B" with value "C" becomes the path
  // "A/B/C".
  for (char& c : k)
    if (c == '\\') c = '/';
  return BytesToText(k) + QLatin1Char('/') + BytesToText(value);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Under g_lock. False when the file is too large and could not be moved out
// of the way: it is then neither read nor written.
bool FileIsUsable() {
  struct stat st {};
  // A missing file, a non-regular file, or one within kRegistryFileLimit passes unchanged; only a
  // larger regular file is moved.
  if (stat(g_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) <= kRegistryFileLimit)
    return true;
  std::string aside = g_file + ".too-large";
  // Tries ".too-large", then ".too-large.1" up to ".too-large.999", and stops at the first free
  // name. lstat counts a dangling link as taken.
  for (int n = 1; Exists(aside) && n < 1000; ++n) aside = g_file + ".too-large." + std::to_string(n);
  // If every name is taken or the rename fails, the file stays where it is, and every later call
  // refuses it again.
  if (Exists(aside) || std::rename(g_file.c_str(), aside.c_str()) != 0) {
    DebugPrint("settings: %s holds %llu bytes, far more than the program writes; left unread\n", g_file.c_str(),
               static_cast<unsigned long long>(st.st_size));
    return false;
  }
  g_setAside = aside;
  DebugPrint("settings: %s held %llu bytes, far more than the program writes; set aside as %s\n", g_file.c_str(),
             static_cast<unsigned long long>(st.st_size), aside.c_str());
  return true;
}

// Runs fn over the settings file; false when the file may not be touched.
template <typename Fn>
bool WithSettings(Fn fn) {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_file.empty()) g_file = DefaultFile();
  if (!FileIsUsable()) return false;
  // A new QSettings on each call opens the file afresh, while the lock keeps threads of this
  // process from interleaving.
  QSettings s(BytesToText(g_file), QSettings::IniFormat);
  return fn(s);
}

bool Get(const std::string& key, const std::string& value, char tag, QByteArray& raw) {
  return WithSettings([&](QSettings& s) {
    QVariant v = s.value(Path(key, value));
    if (!v.isValid()) return false;
    QByteArray b = v.toByteArray();
    // An empty value, or one whose first byte is not the requested tag, reads as absent.
    if (b.isEmpty() || b[0] != tag) return false;
    raw = b.mid(1);
    return true;
  });
}

// A value typed by hand as a plain decimal number (no type tag).
bool GetPlainNumber(const std::string& key, const std::string& value, uint32_t& out) {
  return WithSettings([&](QSettings& s) {
    const QVariant v = s.value(Path(key, value));
    if (!v.isValid()) return false;
    const QByteArray b = v.toByteArray().trimmed();
    // Ten digits limit the value before the overflow check; "4294967296" has ten digits but is
    // above 0xFFFFFFFF and is rejected.
    if (b.isEmpty() || b.size() > 10) return false;
    uint64_t n = 0;
    for (char c : b) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + uint64_t(c - '0');
    }
    if (n > 0xFFFFFFFFull) return false;
    out = uint32_t(n);
    return true;
  });
}

bool Set(const std::string& key, const std::string& value, char tag, const QByteArray& raw) {
  return WithSettings([&](QSettings& s) {
    s.setValue(Path(key, value), QByteArray(1, tag) + raw);
    s.sync();
    // sync writes the file at once, and a failed write or a bad file shows up as a non-OK status,
    // which gives false.
    return s.status() == QSettings::NoError;
  });
}

}  // namespace

void SetRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_file = path;
  // Clearing the set-aside name ties RegistrySetAside to the file now in use.
  g_setAside.clear();
}

std::string RegistrySetAside() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_setAside;
}

std::string RegistryFile() {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_file.empty()) g_file = DefaultFile();
  return g_file;
}

bool RegGetString(const std::string& key, const std::string& value, std::string& out) {
  QByteArray raw;
  if (!Get(key, value, 's', raw)) return false;
  out.assign(raw.constData(), static_cast<size_t>(raw.size()));
  return true;
}

bool RegGetDword(const std::string& key, const std::string& value, uint32_t& out) {
  QByteArray raw;
  // An untagged value falls back to a plain decimal read; a tagged value of any length other than
  // four fails.
  if (!Get(key, value, 'd', raw)) return GetPlainNumber(key, value, out);
  if (raw.size() != 4) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(raw.constData());
  // Little-endian, so the bytes 01 00 00 00 give 1.
  out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return true;
}

bool RegGetBinary(const std::string& key, const std::string& value, std::vector<uint8_t>& out) {
  QByteArray raw;
  if (!Get(key, value, 'b', raw)) return false;
  out.assign(raw.begin(), raw.end());
  return true;
}

bool RegSetString(const std::string& key, const std::string& value, const std::string& data) {
  return Set(key, value, 's', QByteArray(data.data(), static_cast<qsizetype>(data.size())));
}

bool RegSetDword(const std::string& key, const std::string& value, uint32_t data) {
  char b[4] = {char(data), char(data >> 8), char(data >> 16), char(data >> 24)};
  return Set(key, value, 'd', QByteArray(b, 4));
}

bool RegSetPlainNumber(const std::string& key, const std::string& value, uint32_t data) {
  return WithSettings([&](QSettings& s) {
    // Stored as untagged decimal text, which is the form GetPlainNumber reads back.
    s.setValue(Path(key, value), QString::number(data));
    s.sync();
    return s.status() == QSettings::NoError;
  });
}

bool RegSetBinary(const std::string& key, const std::string& value, const std::vector<uint8_t>& data) {
  return Set(key, value, 'b',
             QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
}

bool RegDeleteValue(const std::string& key, const std::string& value) {
  return WithSettings([&](QSettings& s) {
    s.remove(Path(key, value));
    s.sync();
    // Removing a missing value is not an error, so this returns true whenever the file was usable.
    return true;
  });
}

}  // namespace vidarc
