#include "recordings/playlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "recordings/recscan.h"
#include "recordings/recset.h"

namespace vidarc {

void CPlayList::AppendPlayNode(PlayNode* node) {
  node->audPath = CompanionPath(node->vidPath, "aud");
  node->order = m_pPlayTail ? m_pPlayTail->order + 1 : 0;
  node->next = nullptr;
  node->prev = m_pPlayTail;
  if (m_pPlayTail) m_pPlayTail->next = node;
  m_pPlayTail = node;
  if (!m_pPlayHead) m_pPlayHead = node;
}

PlayNode* CPlayList::First() const {
  PlayNode* n = m_pPlayHead ? m_pPlayHead : m_pPlayTail;
  while (n && n->prev) n = n->prev;
  return n;
}

int CPlayList::Count() const {
  int c = 0;
  for (PlayNode* n = First(); n; n = n->next) ++c;
  return c;
}

void CPlayList::FreePlayList() {
  for (PlayNode* n = First(); n;) {
    PlayNode* next = n->next;
    delete n;
    n = next;
  }
  m_pPlayHead = m_pPlayTail = nullptr;
}

namespace {

// The frame record where playback of `s` starts for time t, and the audio
// record beside it.
void StartOffsets(const CRecSet& set, const RecSegment& s, int32_t t, uint32_t* vid, uint32_t* aud,
                  const RecStop& stop) {
  *vid = s.vidBegin;
  *aud = s.audBegin;
  IndexPair p;
  if (set.FindSecond(s, t, &p, stop) >= 0) {
    *vid = p.vid;
    if (p.aud >= s.audBegin && p.aud < s.audEnd) *aud = p.aud;
  }
}

// The set's base name of a node's .vid path.
std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
}

}  // namespace

std::vector<size_t> PlayOrder(const std::vector<RecSetEntry>& sets) {
  std::vector<size_t> order(sets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // By latest segment end; equal ends by name, so that the directory's order
  // never matters.
  std::stable_sort(order.begin(), order.end(), [&sets](size_t a, size_t b) {
    if (sets[a].end != sets[b].end) return sets[a].end < sets[b].end;
    return sets[a].name < sets[b].name;
  });
  // Each set that names a next set is followed by the first later set that
  // carries that id; the walk then goes on from the moved set, so a chain
  // plays as one even when other sets lie between its parts in time.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    const uint32_t want = sets[order[i]].nextId;
    if (want == 0) continue;
    for (size_t j = i + 1; j < order.size(); ++j)
      if (sets[order[j]].fileId == want) {
        const size_t moved = order[j];
        order.erase(order.begin() + std::ptrdiff_t(j));
        order.insert(order.begin() + std::ptrdiff_t(i + 1), moved);
        break;
      }
  }
  return order;
}

bool SameRecording(const PlayNode& from, const PlayNode& to) {
  return from.next == &to && (to.fromPrevious || to.vidPath == from.vidPath);
}

bool NodeReaches(const PlayNode& n, int32_t t) { return n.start > t || n.end > t || (n.start == t && n.end == t); }

PlayNode* PlaceCursor(const CPlayList& list, const std::string& name, int32_t t) {
  for (PlayNode* n = list.First(); n; n = n->next) {
    if (name.empty()) {
      if (NodeReaches(*n, t)) return n;
      continue;
    }
    if (StemOf(n->vidPath) != name) continue;
    if (n->start <= t && t < n->end) return n;
    // A segment of one second holds its second whatever follows it.
    if (n->start == t && n->end == t) return n;
    if (n->end == t && (!n->next || n->next->start > t)) return n;
  }
  return nullptr;
}

bool BuildPlayList(const std::string& folder, const RecordingEntry& entry, CPlayList* list, const RecStop& stop) {
  list->FreePlayList();
  RecOpenOptions scan;
  scan.stop = stop;
  const std::vector<RecSetEntry> sets = ScanRecordingSets(folder, scan);
  const std::vector<size_t> order = PlayOrder(sets);

  const std::string name(entry.baseName, strnlen(entry.baseName, sizeof entry.baseName));
  const int32_t t = entry.playFrom;
  bool found = false;
  // One set open at a time. Sets that give no nodes take no part in the
  // continuation flags: a set continues the last one that gave nodes, which
  // learns that it continues into it when it does.
  const RecSetEntry* lastGiven = nullptr;
  for (size_t i : order) {
    if (StopAsked(stop)) break;
    const RecSetEntry& e = sets[i];
    CRecSet set;
    if (!set.Open(e.idxPath, scan)) continue;
    const bool fromPrev = lastGiven && e.fileId != 0 && e.fileId == lastGiven->nextId;
    if (fromPrev) list->m_pPlayTail->intoNext = 1;
    lastGiven = &e;
    const std::string vidPath = CompanionPath(e.idxPath, "vid");
    const auto& segs = set.Segments();
    for (size_t k = 0; k < segs.size(); ++k) {
      const RecSegment& s = segs[k];
      // A segment whose clock went back spans every second it holds.
      auto* node = new PlayNode;
      node->segment = int(k);
      node->vidPath = vidPath;
      node->start = s.first;
      node->end = s.last;
      node->playFrom = s.first;
      node->vidStart = s.vidBegin;
      node->audStart = s.audBegin;
      node->videoMask = s.videoMask;
      node->audioMask = s.HasAudio() ? s.audioMask : 0;
      node->vidFirst = s.vidBegin;
      node->vidEnd = s.vidEnd;
      node->audFirst = s.audBegin;
      node->audEnd = s.audEnd;
      node->fromPrevious = k == 0 && fromPrev ? 1 : 0;
      node->kind = s.block.recorder[2];
      node->codec = set.Codec();
      node->hasAudio = set.HasAudioFile() && node->audioMask != 0 ? 1 : 0;
      // The first segment that holds the time is entered at it.
      if (!found && (name.empty() || e.name == name) && s.first <= t && t <= s.last) {
        found = true;
        node->playFrom = t;
        StartOffsets(set, s, t, &node->vidStart, &node->audStart, stop);
      }
      list->AppendPlayNode(node);
    }
  }
  if (StopAsked(stop)) {
    list->FreePlayList();
    return false;
  }
  // Each recording (a set's segments and the sets that continue it) plays
  // in the layout of all its channels, under a slider over all its seconds.
  for (PlayNode* first = list->First(); first;) {
    PlayNode* last = first;
    uint16_t mask = first->videoMask;
    int32_t start = first->start, end = first->end;
    while (last->next && SameRecording(*last, *last->next)) {
      last = last->next;
      mask = uint16_t(mask | last->videoMask);
      start = std::min(start, last->start);
      end = std::max(end, last->end);
    }
    for (PlayNode* n = first;; n = n->next) {
      n->recordingMask = mask;
      n->recordingStart = start;
      n->recordingEnd = end;
      if (n == last) break;
    }
    first = last->next;
  }
  PlayNode* cursor = PlaceCursor(*list, name, t);
  if (!cursor) {
    list->FreePlayList();
    return false;
  }
  list->m_pPlayHead = cursor;
  return true;
}

bool NeighbourRecording(const PlayNode* cur, bool next, RecordingEntry* out) {
  if (!cur) return false;
  const PlayNode* n = next ? cur->next : cur->prev;
  if (!n) return false;
  *out = RecordingEntry{};
  std::snprintf(out->baseName, sizeof out->baseName, "%s", StemOf(n->vidPath).c_str());
  out->playFrom = n->start;
  out->value2 = n->end;
  return true;
}

}  // namespace vidarc
