/*
 * Opens each set once into the map keyed by index path; Open fixes node, set and segment, then
 * ReadRecord and ReadData read at pos, step it within the segment and set atEnd when reading fails
 * or nothing follows.
 */
#include "recordings/playcursor.h"

#include "recordings/playwalk.h"
#include "util/checks.h"

namespace vidarc {

bool PlayCursor::SetOf(const PlayNode* n, CRecSet** outSet, const RecSegment** outSeg) {
  // A first lookup makes an empty entry; a failed open erases it, so a later call tries that set
  // again.
  auto& s = sets[n->IdxPath()];
  if (!s) {
    s = std::make_unique<CRecSet>();
    RecOpenOptions o;
    o.stop = stop;
    if (!s->Open(n->IdxPath(), o)) {
      s.reset();
      sets.erase(n->IdxPath());
      return false;
    }
  }
  // An opened set stays cached even when the node's segment index lies outside its segments.
  if (n->segment < 0 || size_t(n->segment) >= s->Segments().size()) return false;
  *outSet = s.get();
  *outSeg = &s->Segments()[size_t(n->segment)];
  return true;
}

bool PlayCursor::Open(PlayNode* n) {
  node = n;
  return SetOf(n, &set, &seg);
}

uint32_t PlayCursor::LastFrame() const { return LastFrameOf(*set, *seg); }

bool PlayCursor::ReadHeader(FrameRecordHeader* h) const {
  return set->ReadFrame(pos, h, nullptr) && h->dataLength <= kRecordBufferSize;
}

bool PlayCursor::ReadRecord(bool forward, PlayRecord* rec) {
  rec->at = pos;
  if (!ReadHeader(&rec->h)) {
    // A record that cannot be read ends the node here.
    atEnd = true;
    return false;
  }
  rec->more = forward ? set->NextFrame(*seg, rec->at, &rec->following) : set->PrevFrame(*seg, rec->at, &rec->following);
  // With nothing following, pos stays on the record just read rather than leaving the segment.
  pos = rec->more ? rec->following : rec->at;
  atEnd = !rec->more;
  ParseFrameDescriptor(rec->h.descriptor, &rec->fi);
  // Keeps the channel in 0-15, whatever the descriptor held.
  rec->fi.channel &= 15;
  return IsValidResolution(rec->fi.width, rec->fi.height);
}

bool PlayCursor::ReadData(PlayRecord& rec) {
  if (!set->ReadFrame(rec.at, &rec.h, &data)) {
    atEnd = true;
    return false;
  }
  rec.fi.dataLength = uint32_t(data.size());
  ClipFrameLength(&rec.fi);
  return true;
}

}  // namespace vidarc
