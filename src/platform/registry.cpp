#include "platform/registry.h"

#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>
#include <mutex>

#include "util/text.h"

namespace vidarc {
namespace {

std::mutex g_lock;
std::string g_file;

std::string DefaultFile() {
  if (const char* env = std::getenv("VIDARC_REGISTRY"); env && *env) return env;
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QStringLiteral("/tmp");
  return TextToBytes(base) + "/Ostrel/Vidarc.conf";
}

// Value paths: the key with its backslashes as groups, then the value name.
// A type tag travels with each value so a read of the wrong type fails.
QString Path(const std::string& key, const std::string& value) {
  std::string k = key;
  for (char& c : k)
    if (c == '\\') c = '/';
  return BytesToText(k) + QLatin1Char('/') + BytesToText(value);
}

template <typename Fn>
auto WithSettings(Fn fn) {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_file.empty()) g_file = DefaultFile();
  QSettings s(BytesToText(g_file), QSettings::IniFormat);
  return fn(s);
}

bool Get(const std::string& key, const std::string& value, char tag, QByteArray& raw) {
  return WithSettings([&](QSettings& s) {
    QVariant v = s.value(Path(key, value));
    if (!v.isValid()) return false;
    QByteArray b = v.toByteArray();
    if (b.isEmpty() || b[0] != tag) return false;
    raw = b.mid(1);
    return true;
  });
}

bool Set(const std::string& key, const std::string& value, char tag, const QByteArray& raw) {
  return WithSettings([&](QSettings& s) {
    s.setValue(Path(key, value), QByteArray(1, tag) + raw);
    s.sync();
    return s.status() == QSettings::NoError;
  });
}

}  // namespace

void SetRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_file = path;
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
  if (!Get(key, value, 'd', raw) || raw.size() != 4) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(raw.constData());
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

bool RegSetBinary(const std::string& key, const std::string& value, const std::vector<uint8_t>& data) {
  return Set(key, value, 'b',
             QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
}

bool RegDeleteValue(const std::string& key, const std::string& value) {
  return WithSettings([&](QSettings& s) {
    s.remove(Path(key, value));
    s.sync();
    return true;
  });
}

}  // namespace vidarc
