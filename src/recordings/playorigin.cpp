/*
 * Keeps each DaySegmentList's nodes owned by one list. Copies rebuild the chain by appending each
 * node's values in order. Moves hand over the head, tail and count and leave the source empty.
 * Clear frees the nodes in a loop. ClearPlayOrigin empties the segments before it zeroes the rest
 * of the record.
 */
#include "recordings/playorigin.h"

namespace vidarc {

DaySegmentList::DaySegmentList(const DaySegmentList& other) {
  for (const DaySegmentNode* n = other.m_pHead; n; n = n->next) Append(n->channelMask, n->kind, n->start, n->end);
}

DaySegmentList& DaySegmentList::operator=(const DaySegmentList& other) {
  if (this != &other) {
    // The copy is built before any node of this list is freed; the move assignment then clears the
    // old nodes and takes the new ones.
    DaySegmentList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

DaySegmentList::DaySegmentList(DaySegmentList&& other) noexcept
    : m_pHead(other.m_pHead), m_pTail(other.m_pTail), m_nCount(other.m_nCount) {
  other.m_pHead = other.m_pTail = nullptr;
  other.m_nCount = 0;
}

DaySegmentList& DaySegmentList::operator=(DaySegmentList&& other) noexcept {
  if (this != &other) {
    Clear();
    m_pHead = other.m_pHead;
    m_pTail = other.m_pTail;
    m_nCount = other.m_nCount;
    other.m_pHead = other.m_pTail = nullptr;
    other.m_nCount = 0;
  }
  return *this;
}

void DaySegmentList::Append(uint32_t channelMask, uint8_t kind, int32_t start, int32_t end) {
  auto* n = new DaySegmentNode{channelMask, kind, start, end, nullptr};
  if (m_pTail)
    m_pTail->next = n;
  else
    m_pHead = n;
  m_pTail = n;
  ++m_nCount;
}

void DaySegmentList::Clear() {
  for (DaySegmentNode* n = m_pHead; n;) {
    // The link is read before the node is deleted.
    DaySegmentNode* next = n->next;
    delete n;
    n = next;
  }
  m_pHead = m_pTail = nullptr;
  m_nCount = 0;
}

void ClearPlayOrigin(LocalPlayOrigin* origin) {
  origin->segments.Clear();
  origin->active = 0;
  origin->panel = kPlayPanelNone;
  origin->eventKind = 0;
  origin->time = 0;
  origin->listRow = 0;
}

}  // namespace vidarc
