// Builds the resource pack VidarcRes.pack at build time: reads every text
// table (texts/*.txt) and every bitmap table (bitmaps/*.tsv) and draws each
// skin picture with QPainter from its table row, so that all pictures share
// one look. A duplicate id or a malformed row stops the build with the file
// and line.
//
//   resgen <out.pack> <texts dir> <bitmaps dir> [<png dump dir>]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QBuffer>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <map>

#include "skinpainter.h"
#include "ui/respack.h"

namespace {

// Where an id was first defined, kept so that the error for a duplicate can name both places.
struct Origin {
  QString file;
  int line = 0;
};

bool Fail(const QString& file, int line, const QString& what) {
  std::fprintf(stderr, "%s:%d: %s\n", qPrintable(file), line, qPrintable(what));
  return false;
}

QString Unescape(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    if (c == u'\\' && i + 1 < s.size()) {
      QChar n = s[++i];
      if (n == u'n') out += u'\n';
      else if (n == u't') out += u'\t';
      else out += n;
    } else {
      out += c;
    }
  }
  return out;
}

// Full paths of the plain files in dir that match pattern, sorted by name. Tables are therefore
// read in name order, and for a duplicate the place reported as "also defined" is in the file that
// sorts first.
QStringList TableFiles(const QString& dir, const QString& pattern) {
  QDir d(dir);
  QStringList names = d.entryList(QStringList{pattern}, QDir::Files, QDir::Name);
  QStringList out;
  for (const QString& n : names) out << d.filePath(n);
  return out;
}

// Reads every text table into pack. A line is an id at its very start, one blank, then the text.
// Lines that are empty or start with # after trimming are skipped. seen records each id's place,
// and the first fault stops reading with false.
bool ReadTexts(const QString& dir, vidarc::CResPack& pack, std::map<uint32_t, Origin>& seen) {
  for (const QString& path : TableFiles(dir, QStringLiteral("*.txt"))) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return Fail(path, 0, QStringLiteral("cannot read"));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
      QString line = in.readLine();
      ++lineNo;
      QString t = line.trimmed();
      if (t.isEmpty() || t.startsWith(u'#')) continue;
      // The id is the run of digits at the start of the untrimmed line. An indented line has no
      // digits there, so toUInt fails and the line is refused.
      qsizetype sep = 0;
      while (sep < line.size() && line[sep].isDigit()) ++sep;
      bool ok = false;
      uint32_t id = line.left(sep).toUInt(&ok);
      if (!ok || sep >= line.size() || !line[sep].isSpace())
        return Fail(path, lineNo, QStringLiteral("expected: <id> <text>"));
      QString text = line.mid(sep + 1);
      // One tab or space separates the id; further leading blanks belong to
      // the text only when written as "\ ".
      while (!text.isEmpty() && (text[0] == u' ' || text[0] == u'\t')) text.remove(0, 1);
      auto it = seen.find(id);
      if (it != seen.end())
        return Fail(path, lineNo,
                    QStringLiteral("text %1 also defined at %2:%3").arg(id).arg(it->second.file).arg(it->second.line));
      // Recorded before the text is added, so a later line with the same id finds this place.
      seen[id] = {path, lineNo};
      pack.AddText(id, Unescape(text));
    }
  }
  return true;
}

// Reads every bitmap table, paints each row with PaintSkin and stores it in pack as PNG bytes.
// When dumpDir is set, each picture is also written there as <id>.png.
bool ReadBitmaps(const QString& dir, vidarc::CResPack& pack, const QString& dumpDir) {
  // Bitmap ids have a set of their own, apart from the texts' set, so a bitmap may share its
  // number with a text.
  std::map<uint32_t, Origin> seen;
  for (const QString& path : TableFiles(dir, QStringLiteral("*.tsv"))) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return Fail(path, 0, QStringLiteral("cannot read"));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
      QString line = in.readLine();
      ++lineNo;
      QString t = line.trimmed();
      if (t.isEmpty() || t.startsWith(u'#')) continue;
      // Columns are split on any run of blanks, so the argument (everything past the fifth column)
      // is joined again with single spaces. A row ending in "play|Go   now" gets the arg "play|Go
      // now".
      QStringList cols = t.split(QRegularExpression(QStringLiteral("\\s+")));
      if (cols.size() < 5) return Fail(path, lineNo, QStringLiteral("expected: <id> <width> <height> <cells> <role> [arg]"));
      bool ok1, ok2, ok3, ok4;
      vidarc::SkinSpec spec;
      spec.id = cols[0].toUInt(&ok1);
      spec.width = cols[1].toInt(&ok2);
      spec.height = cols[2].toInt(&ok3);
      spec.cells = cols[3].toInt(&ok4);
      spec.role = cols[4];
      spec.arg = cols.mid(5).join(u' ');
      // Each cell must be a whole number of pixels wide. Width 90 with 3 cells gives cells of 30;
      // width 91 with 3 cells is refused.
      if (!ok1 || !ok2 || !ok3 || !ok4 || spec.width <= 0 || spec.height <= 0 || spec.cells <= 0 ||
          spec.width > 4096 || spec.height > 4096 || spec.width % spec.cells != 0)
        return Fail(path, lineNo, QStringLiteral("bad size or cell count (the width must hold whole cells)"));
      auto it = seen.find(spec.id);
      if (it != seen.end())
        return Fail(path, lineNo,
                    QStringLiteral("bitmap %1 also defined at %2:%3").arg(spec.id).arg(it->second.file).arg(it->second.line));
      seen[spec.id] = {path, lineNo};
      QString err;
      QImage img = vidarc::PaintSkin(spec, &err);
      // PaintSkin returns a null image for an unknown role and puts its reason into err.
      if (img.isNull()) return Fail(path, lineNo, err);
      QByteArray png;
      // The PNG is encoded into memory, into the png byte array, rather than into a file.
      QBuffer buf(&png);
      buf.open(QIODevice::WriteOnly);
      img.save(&buf, "PNG");
      pack.AddBitmapPng(spec.id, png);
      if (!dumpDir.isEmpty()) img.save(QDir(dumpDir).filePath(QStringLiteral("%1.png").arg(spec.id)));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the GUI application start without a display; the fonts used in
  // drawing text need that application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: resgen <out.pack> <texts dir> <bitmaps dir> [<png dump dir>]\n");
    return 2;
  }
  vidarc::CResPack pack;
  std::map<uint32_t, Origin> textIds;
  QString dump = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
  // mkpath also makes any missing parent folders, and it succeeds when the folder already exists.
  if (!dump.isEmpty()) QDir().mkpath(dump);
  if (!ReadTexts(QString::fromLocal8Bit(argv[2]), pack, textIds)) return 1;
  if (!ReadBitmaps(QString::fromLocal8Bit(argv[3]), pack, dump)) return 1;
  QString out = QString::fromLocal8Bit(argv[1]);
  // The pack goes to a .tmp file first and is renamed onto the output name only at the end.
  QFile f(out + QStringLiteral(".tmp"));
  // The comma expression prints the message and then returns 1.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Fail(out, 0, QStringLiteral("cannot write")), 1;
  f.write(pack.Serialize());
  f.close();
  // QFile::rename does not replace an existing file, so any old pack is removed first.
  QFile::remove(out);
  if (!f.rename(out)) return Fail(out, 0, QStringLiteral("cannot rename")), 1;
  std::printf("resgen: %zu texts, %zu bitmaps -> %s\n", pack.TextCount(), pack.BitmapCount(), qPrintable(out));
  return 0;
}
