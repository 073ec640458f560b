/*
 * Parses, holds and writes the resource pack, and keeps one process-wide pack that the free
 * functions read. LoadBytes checks the header, then reads each entry into local maps and swaps
 * them in only when every entry parsed, so a failed load leaves an empty, unloaded pack. ResPack
 * loads the default file lazily on its first call, and LoadResourcePack reloads on demand and
 * drops the pixmap cache so pictures of the old pack are not served. ResBitmap converts each
 * picture to a pixmap once per id and keeps it in the shared state.
 */
#include "ui/respack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <unordered_map>

#include "util/bytes.h"

namespace vidarc {

namespace {
constexpr char kMagic[4] = {'V', 'R', 'E', 'S'};
constexpr uint32_t kVersion = 1;
// A single entry larger than this is not a skin picture or a text.
constexpr uint32_t kMaxEntry = 64u * 1024u * 1024u;
}  // namespace

void CResPack::Clear() {
  m_texts.clear();
  m_bitmaps.clear();
  m_loaded = false;
}

bool CResPack::LoadFile(const QString& path) {
  // Cleared before opening, so a missing file also leaves an empty pack.
  Clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return LoadBytes(f.readAll());
}

bool CResPack::LoadBytes(const QByteArray& data) {
  // Cleared first, so every early false below returns with no texts, no bitmaps and m_loaded
  // false.
  Clear();
  ByteReader r(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
  char magic[4];
  uint32_t version = 0, count = 0;
  if (!r.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (!r.BE32(version) || version != kVersion) return false;
  if (!r.BE32(count)) return false;
  std::map<uint32_t, QString> texts;
  std::map<uint32_t, QByteArray> bitmaps;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t kind = 0;
    uint32_t id = 0, len = 0;
    if (!r.U8(kind) || !r.BE32(id) || !r.BE32(len)) return false;
    // Checked before the pointer is taken: a length past the end of the data, or over the 64 MiB
    // cap, fails the whole load instead of reading beyond the buffer.
    if (len > kMaxEntry || len > r.Remaining()) return false;
    const char* p = data.constData() + r.Position();
    r.Skip(len);
    // A repeated id of the same kind keeps the last entry's contents.
    if (kind == kText)
      texts[id] = QString::fromUtf8(p, qsizetype(len));
    else if (kind == kBitmap)
      bitmaps[id] = QByteArray(p, qsizetype(len));
    // Unknown kinds are skipped, so that a newer pack still serves this program.
  }
  // Committed only here, after every entry has been read.
  m_texts = std::move(texts);
  m_bitmaps = std::move(bitmaps);
  m_loaded = true;
  return true;
}

QString CResPack::Text(uint32_t id) const {
  auto it = m_texts.find(id);
  return it == m_texts.end() ? QString() : it->second;
}

QImage CResPack::Image(uint32_t id) const {
  auto it = m_bitmaps.find(id);
  if (it == m_bitmaps.end()) return QImage();
  QImage img;
  // loadFromData leaves img null when the bytes are not a decodable PNG.
  img.loadFromData(it->second, "PNG");
  return img;
}

QByteArray CResPack::Serialize() const {
  QByteArray out;
  auto be32 = [&out](uint32_t v) {
    uint8_t b[4];
    PutBE32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
  };
  out.append(kMagic, 4);
  be32(kVersion);
  // One count for both kinds, matching the single entry loop of LoadBytes; texts are written
  // first, each kind in ascending id order because std::map iterates sorted.
  be32(uint32_t(m_texts.size() + m_bitmaps.size()));
  for (const auto& [id, text] : m_texts) {
    QByteArray u = text.toUtf8();
    out.append(char(kText));
    be32(id);
    be32(uint32_t(u.size()));
    out.append(u);
  }
  for (const auto& [id, png] : m_bitmaps) {
    out.append(char(kBitmap));
    be32(id);
    be32(uint32_t(png.size()));
    out.append(png);
  }
  return out;
}

namespace {
struct PackState {
  CResPack pack;
  bool tried = false;
  std::unordered_map<uint32_t, QPixmap> pixmaps;
};
PackState& State() {
  static PackState s;
  return s;
}
QString DefaultPackPath() {
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir(dir).filePath(QString::fromLatin1(kResPackName));
}
}  // namespace

CResPack& ResPack() {
  PackState& s = State();
  // tried is set before loading, so a missing file is tried only once and later calls return the
  // empty pack.
  if (!s.tried) {
    s.tried = true;
    s.pack.LoadFile(DefaultPackPath());
  }
  return s.pack;
}

bool LoadResourcePack(const QString& path) {
  PackState& s = State();
  s.tried = true;
  // Cached pixmaps belong to the old pack, so they go before the reload.
  s.pixmaps.clear();
  return s.pack.LoadFile(path.isEmpty() ? DefaultPackPath() : path);
}

QString ResText(uint32_t id) { return ResPack().Text(id); }

QString AppendResText(uint32_t id) { return QStringLiteral(" ") + ResPack().Text(id); }

QImage ResImage(uint32_t id) { return ResPack().Image(id); }

QPixmap ResBitmap(uint32_t id) {
  CResPack& pack = ResPack();
  PackState& s = State();
  auto it = s.pixmaps.find(id);
  if (it != s.pixmaps.end()) return it->second;
  // A pixmap needs a GUI application; without one, or without the id, a null pixmap is returned
  // and nothing is cached, so a later call tries again.
  if (!pack.HasBitmap(id) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QPixmap();
  QPixmap pm = QPixmap::fromImage(pack.Image(id));
  s.pixmaps.emplace(id, pm);
  return pm;
}

}  // namespace vidarc
