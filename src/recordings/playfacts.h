#pragma once
// What the local player's picture reader tells of the play as it goes, for
// whoever asks the player: its state and speed, the position slider's range
// (recorder seconds), the time of the picture shown last, the frames shown,
// and the node being played with its sound channels.
//
// Threads: the picture reader alone writes while it runs (the player sets
// the start before it runs, and the speed once it has ended); any thread
// reads.
#include <atomic>
#include <cstdint>

namespace vidarc {

struct PlayNode;

class CPlayFacts {
 public:
  int State() const { return m_state.load(); }
  int Speed() const { return m_speed.load(); }
  void SetState(int state, int speed) {
    m_state = state;
    m_speed = speed;
  }
  void SetSpeed(int speed) { m_speed = speed; }

  int32_t RangeStart() const { return m_rangeStart.load(); }
  int32_t RangeEnd() const { return m_rangeEnd.load(); }
  void SetRange(int32_t start, int32_t end) {
    m_rangeStart = start;
    m_rangeEnd = end;
  }

  int64_t VideoTimeMs() const { return m_videoTime.load(); }
  void SetVideoTimeMs(int64_t ms) { m_videoTime = ms; }
  uint32_t FramesRead() const { return m_reads.load(); }
  void CountFrame() { ++m_reads; }

  // The node being played (the play list's cursor as the reader last
  // opened it) and its sound channels (0: none, or no sound).
  const PlayNode* Node() const { return m_node.load(); }
  void SetNode(const PlayNode* node) { m_node = node; }
  uint16_t NodeAudio() const { return m_nodeAudio.load(); }
  void SetNodeAudio(uint16_t mask) { m_nodeAudio = mask; }

 private:
  std::atomic<int> m_state{0};   // the command being carried out
  std::atomic<int> m_speed{0};
  std::atomic<int32_t> m_rangeStart{0};
  std::atomic<int32_t> m_rangeEnd{0};
  std::atomic<int64_t> m_videoTime{0};
  std::atomic<uint32_t> m_reads{0};
  std::atomic<const PlayNode*> m_node{nullptr};
  std::atomic<uint16_t> m_nodeAudio{0};
};

}  // namespace vidarc
