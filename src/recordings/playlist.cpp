#include "recordings/playlist.h"

#include <cstring>
#include <vector>

#include "recordings/recscan.h"
#include "recordings/recset.h"

namespace vidarc {

void CPlayList::AppendPlayNode(PlayNode* node) {
  node->audPath = CompanionPath(node->vidPath, "aud");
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
void StartOffsets(const CRecSet& set, const RecSegment& s, int32_t t, uint32_t* vid, uint32_t* aud) {
  *vid = s.vidBegin;
  *aud = s.audBegin;
  IndexPair p;
  if (set.FindSecond(s, t, &p) >= 0) {
    *vid = p.vid;
    if (p.aud >= s.audBegin && p.aud < s.audEnd) *aud = p.aud;
  }
}

}  // namespace

bool BuildPlayList(const std::string& folder, const RecordingEntry& entry, CPlayList* list) {
  list->FreePlayList();
  std::vector<RecSetEntry> sets = ScanRecordingSets(folder);
  SortRecordingSets(sets, ByLatestEnd);
  const std::vector<int> next = ChainRecordingSets(sets);
  std::vector<bool> continuation(sets.size(), false);
  for (int n : next)
    if (n >= 0) continuation[size_t(n)] = true;

  // Play order: each chain from its first set on.
  std::vector<size_t> order;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (continuation[i]) continue;
    for (int k = int(i), steps = 0; k >= 0 && steps <= int(sets.size()); k = next[size_t(k)], ++steps)
      order.push_back(size_t(k));
  }

  const std::string name(entry.baseName, strnlen(entry.baseName, sizeof entry.baseName));
  PlayNode* cursor = nullptr;
  for (size_t oi = 0; oi < order.size(); ++oi) {
    const size_t i = order[oi];
    CRecSet set;
    if (!set.Open(sets[i].idxPath)) continue;
    const auto& segs = set.Segments();
    const bool fromPrev = continuation[i] && oi > 0 && next[order[oi - 1]] == int(i);
    const bool intoNext = next[i] >= 0;
    const std::string vidPath = CompanionPath(sets[i].idxPath, "vid");
    for (size_t k = 0; k < segs.size(); ++k) {
      const RecSegment& s = segs[k];
      auto* node = new PlayNode;
      node->segment = int(k);
      node->vidPath = vidPath;
      node->start = s.start;
      node->end = s.end;
      node->playFrom = s.start;
      node->vidStart = s.vidBegin;
      node->audStart = s.audBegin;
      node->videoMask = s.videoMask;
      node->audioMask = s.HasAudio() ? s.audioMask : 0;
      node->vidFirst = s.vidBegin;
      node->vidEnd = s.vidEnd;
      node->audFirst = s.audBegin;
      node->audEnd = s.audEnd;
      node->fromPrevious = (k == 0 && fromPrev) ? 1 : 0;
      node->intoNext = (k + 1 == segs.size() && intoNext) ? 1 : 0;
      node->kind = s.block.recorder[2];
      node->codec = set.Codec();
      node->hasAudio = set.HasAudioFile() && node->audioMask != 0 ? 1 : 0;
      bool match;
      if (!name.empty())
        match = sets[i].name == name && s.start <= entry.playFrom && entry.playFrom <= s.end;
      else
        match = s.end > entry.playFrom;
      if (!cursor && match) {
        cursor = node;
        if (s.start <= entry.playFrom) {
          node->playFrom = entry.playFrom;
          StartOffsets(set, s, entry.playFrom, &node->vidStart, &node->audStart);
        }
      }
      list->AppendPlayNode(node);
    }
  }
  if (!cursor) {
    list->FreePlayList();
    return false;
  }
  list->m_pPlayHead = cursor;
  return true;
}

}  // namespace vidarc
