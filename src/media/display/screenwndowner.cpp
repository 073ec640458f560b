/*
 * Default resource lookups: an id above zero is read from the resource pack; zero or below gives
 * an empty result.
 */
#include "media/display/screenwndowner.h"

#include "ui/respack.h"

namespace vidarc {

QImage IScreenOwner::ResourceBitmap(int id) const { return id > 0 ? ResImage(uint32_t(id)) : QImage(); }

QString IScreenOwner::ResourceText(int id) const { return id > 0 ? ResText(uint32_t(id)) : QString(); }

}  // namespace vidarc
