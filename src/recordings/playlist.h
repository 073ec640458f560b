#pragma once
// The play list of local playback: one node per recorded segment of the
// Download folder's sets, in play order, and the cursor (the node to play
// from). Built without widgets from the folder scan: sets ordered by their
// latest end, each followed by the sets that continue it, so that a chain
// plays as one even when another set lies between its parts in time.
//
// Threads: built and freed on the user-interface thread; while a player
// runs, its reader thread alone moves the cursor and reads the nodes (the
// list is not changed under it).
#include <cstdint>
#include <string>
#include <vector>

#include "net/recformat.h"
#include "recordings/recset.h"

namespace vidarc {

struct PlayNode {
  uint8_t hasAudio = 0;
  int segment = 0;           // the segment's index in its set
  std::string vidPath;
  std::string audPath;       // the .vid path with "aud" for its last three characters
  int32_t start = 0;         // segment start (recorder seconds)
  int32_t playFrom = 0;      // where playback starts in it
  int32_t end = 0;           // segment end
  uint32_t vidStart = 0;     // the frame record playback starts at
  uint32_t audStart = 0;     // the audio record beside it
  uint16_t videoMask = 0;
  uint16_t audioMask = 0;
  uint32_t vidFirst = 0, vidEnd = 0;  // the segment's frame records: [vidFirst, vidEnd)
  uint32_t audFirst = 0, audEnd = 0;  // its audio records
  uint8_t fromPrevious = 0;  // continues a previous set
  uint8_t intoNext = 0;      // continues into a next set
  uint8_t kind = 0;          // byte 50 of the segment's index block
  // Its recording: its set's segments and those of the sets chained to it
  // (SameRecording). Their video channels are the layout it plays in, so
  // that a recording whose segments each hold other channels keeps one
  // layout; the earliest and latest seconds they hold are the position
  // slider's range, so that the slider and the steps go through the whole
  // recording the operator opened.
  uint16_t recordingMask = 0;
  int32_t recordingStart = 0;
  int32_t recordingEnd = 0;
  uint32_t order = 0;        // its place in the list: nodes in play order
  RecCodec codec = RecCodec::kH264;  // from the set's tag
  // A failed search for the audio beside a frame is not repeated.
  uint8_t audioSearchFailed = 0;
  PlayNode* prev = nullptr;
  PlayNode* next = nullptr;

  std::string IdxPath() const { return CompanionPath(vidPath, "idx"); }
};

// A recording to open (a bookmark of the playback sub-toolbar): its base
// name (the set's file name without folder and extension; empty: any) and
// the local time value to play from.
struct RecordingEntry {
  char baseName[260] = {};
  uint32_t reserved = 0;
  int32_t playFrom = 0;
  int32_t value2 = 0;
};

// What a panel of the local search window asks to play (WM_LOCAL_PLAY): a
// set's base name or empty for any set, the time, and a last word the
// builder does not read.
using PlayRequest = RecordingEntry;

class CPlayList {
 public:
  CPlayList() = default;
  ~CPlayList() { FreePlayList(); }
  CPlayList(const CPlayList&) = delete;
  CPlayList& operator=(const CPlayList&) = delete;

  // Takes the node (heap) and appends it; its .aud path is made from its
  // .vid path.
  void AppendPlayNode(PlayNode* node);
  // Frees every node, from the first; the cursor ends null.
  void FreePlayList();
  PlayNode* First() const;
  int Count() const;

  // The cursor (the Part's m_pPlayHead) and the last node.
  PlayNode* m_pPlayHead = nullptr;
  PlayNode* m_pPlayTail = nullptr;
};

// Whether `to`, the node after `from`, goes on with the same recording: the
// next segment of the same set, or the first of a set that continues it.
// Playing forward into it keeps the pacing and the layout.
bool SameRecording(const PlayNode& from, const PlayNode& to);

// Whether a play from time t without a set's name may start in the node:
// it starts or ends after t, or lies wholly in second t.
bool NodeReaches(const PlayNode& n, int32_t t);

// The playback sub-toolbar's Previous / Next of a playback from an event
// list: the recording of the node before or after `cur` in the play list,
// from its segment's start to its end, named by the base name of its .vid
// file. False without a node or without that neighbour.
bool NeighbourRecording(const PlayNode* cur, bool next, RecordingEntry* out);

struct RecSetEntry;
// The play order of scanned sets (indices into `sets`): by latest segment
// end (equal ends by name), each set that names a next set followed by the
// first later set carrying that id.
std::vector<size_t> PlayOrder(const std::vector<RecSetEntry>& sets);

// The node to play from. With a name: the first node of that set whose
// segment holds the time (start <= t < end), or ends at it when no node
// follows that starts at or before it. Without: the first node that starts
// or ends after the time. Either way a segment whose frames all fall in
// second t holds t, so that a set of one second plays like any other. Null
// when none does.
PlayNode* PlaceCursor(const CPlayList& list, const std::string& name, int32_t t);

// Fills `list` (emptied first) with the nodes of every readable set of the
// folder, in play order, and places the cursor (PlaceCursor). The first
// segment holding the time (of the named set, if named) is entered at it.
// Continuation flags join only neighbours that both give nodes; each node
// learns its recording's channels and span (recordingMask, recordingStart
// and recordingEnd). False, with the nodes freed, when no node matches or
// `stop` held (the reading given up). Every road to local playback (the
// local search window's panels and a bookmark) builds its list here. The
// reading grows with the sets (a set whose clock went back is walked pair
// by pair), so the window's thread has it done by CPlayListOpening; one
// set is held open at a time.
bool BuildPlayList(const std::string& folder, const RecordingEntry& entry, CPlayList* list, const RecStop& stop = {});

}  // namespace vidarc
