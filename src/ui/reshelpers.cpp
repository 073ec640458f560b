/*
 * Thin wrappers over the shared resource pack and skin code: texts by id into a caller's string, a
 * bold on-screen font, and the background skins of a strip and of a panel, each drawn only for a
 * non-null dialog.
 */
#include "ui/reshelpers.h"

#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skindialog.h"

namespace vidarc {

void LoadResString(QString& out, uint32_t id) { out = ResText(id); }

void AppendResString(QString& out, uint32_t id) { out = AppendResText(id); }

QFont MakeOsdFont(int points) { return MakeSkinFont(points, 700, QStringLiteral("Arial Bold")); }

void InitMenuSkin(CSkinDialog* strip) {
  if (strip) strip->SetBackgroundId(kMenuSkinBitmap, QRect(0, 0, kMenuSkinWidth, kMenuSkinHeight), true);
}

void InitPageSkin(CSkinDialog* panel) {
  if (panel) panel->SetBackgroundId(kPageSkinBitmap, QRect(0, 0, kPageSkinWidth, kPageSkinHeight), true);
}

}  // namespace vidarc
