#pragma once
// The resource and skin helpers the search windows, their strips and panels
// use: texts by id into a caller's string, the on-screen display font, and
// the skins of a strip (174 x 430, bitmap 1652) and of a panel (403 x 417,
// bitmap 1721). User-interface thread only.
#include <QFont>
#include <QString>
#include <cstdint>

namespace vidarc {

class CSkinDialog;

// out = the text of that id (empty when the pack lacks it).
void LoadResString(QString& out, uint32_t id);
// out = one blank followed by the text of that id; what out held is replaced.
void AppendResString(QString& out, uint32_t id);
// "Arial Bold", weight 700, -(points x 1.33 + 0.5) pixels, antialiased.
QFont MakeOsdFont(int points);

constexpr uint32_t kMenuSkinBitmap = 1652;
constexpr uint32_t kPageSkinBitmap = 1721;
constexpr int kMenuSkinWidth = 174, kMenuSkinHeight = 430;
constexpr int kPageSkinWidth = 403, kPageSkinHeight = 417;
// The strip's and the panel's skin drawn over (0, 0) to their size.
void InitMenuSkin(CSkinDialog* strip);
void InitPageSkin(CSkinDialog* panel);

}  // namespace vidarc
