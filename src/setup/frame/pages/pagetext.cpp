/*
 * Resolves page texts through a lookup and builds camera labels, list value labels and pick-list
 * offers from a stored value; nothing here touches the record.
 */
#include "setup/frame/pages/pagetext.h"

#include <cstdio>

namespace vidarc {

std::string FormatPageText(const PageText& text, const std::function<std::string(int)>& lookup) {
  std::string out;
  int used = 0;
  const std::string& f = text.format;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
      // Only the first two "%s" take text1 and text2, and any later one adds nothing; an id of 0
      // or an empty lookup adds nothing either. For example, "%s at %s%%" with text1 5341 and
      // text2 0 gives text 5341, then " at ", then "%".
      const int id = used == 0 ? text.text1 : used == 1 ? text.text2 : 0;
      ++used;
      if (id != 0 && lookup) out += lookup(id);
      ++i;
    } else {
      out += f[i];
    }
  }
  return out;
}

PageText CameraLabel(int row) {
  char number[16];
  // Row 0 gives "01" and row 15 gives "16", so the label's format is "%s01" and so on.
  std::snprintf(number, sizeof number, "%02d", row + 1);
  return {std::string("%s") + number, kTextCamera, 0};
}

ValueShown ShowListValue(uint32_t stored, std::span<const PageText> entries) {
  if (stored < entries.size()) return {entries[stored], false};
  return {Lit(kPlaceholderText), true};
}

ListOffer OfferList(int row, std::vector<PageText> entries, int width, uint32_t stored) {
  ListOffer offer;
  offer.row = row;
  offer.current = stored < entries.size() ? int(stored) : -1;
  offer.entries = std::move(entries);
  offer.width = width;
  return offer;
}

}  // namespace vidarc
