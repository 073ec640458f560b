#pragma once
// The resource pack: every caption, message and tooltip text and every skin
// picture of the user interface, by numeric id, in one file beside the
// program (VidarcRes.pack). The program holds no texts or pictures of its own
// interface; windows ask the pack by id.
//
// File layout (all numbers big-endian):
//   "VRES"  magic
//   u32     format version (1)
//   u32     entry count
//   entries: u8 kind (1 text, 2 bitmap), u32 id, u32 byte length, bytes
// Texts are UTF-8; bitmaps are PNG. Kinds have separate id spaces.
//
// A missing pack or id gives an empty text and a null picture; callers go on
// with empty captions and unskinned areas. Loads happen on the user-interface
// thread only.
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <map>
#include <string>

namespace vidarc {

class CResPack {
 public:
  enum Kind : uint8_t { kText = 1, kBitmap = 2 };

  // Reads a pack file; false (and an empty pack) when the file is missing or
  // malformed.
  bool LoadFile(const QString& path);
  // Parses a pack held in memory; false (and an empty pack) when malformed.
  bool LoadBytes(const QByteArray& data);
  void Clear();

  bool IsLoaded() const { return m_loaded; }
  QString Text(uint32_t id) const;  // empty when absent
  bool HasText(uint32_t id) const { return m_texts.count(id) != 0; }
  QImage Image(uint32_t id) const;  // null when absent or undecodable
  bool HasBitmap(uint32_t id) const { return m_bitmaps.count(id) != 0; }
  size_t TextCount() const { return m_texts.size(); }
  size_t BitmapCount() const { return m_bitmaps.size(); }

  // Writing side (used by the build-time generator).
  void AddText(uint32_t id, const QString& text) { m_texts[id] = text; }
  void AddBitmapPng(uint32_t id, const QByteArray& png) { m_bitmaps[id] = png; }
  QByteArray Serialize() const;

 private:
  std::map<uint32_t, QString> m_texts;
  std::map<uint32_t, QByteArray> m_bitmaps;
  bool m_loaded = false;
};

// The program's pack file name, looked for beside the executable.
constexpr const char* kResPackName = "VidarcRes.pack";

// The pack that every window reads. LoadResourcePack replaces it (an empty
// path means "VidarcRes.pack" beside the executable) and says whether a pack
// was found; until then the pack is loaded on first use from beside the
// executable.
CResPack& ResPack();
bool LoadResourcePack(const QString& path = QString());

// Text by id (empty when the pack lacks it).
QString ResText(uint32_t id);
// " " followed by the text (a single space when the pack lacks it).
QString AppendResText(uint32_t id);
// Picture by id as a pixmap (null when absent); cached per id.
QPixmap ResBitmap(uint32_t id);
// Picture by id as an image (null when absent).
QImage ResImage(uint32_t id);

}  // namespace vidarc
