/*
 * Each channel's lane keeps a deque of tokens in the order Expect added them. Show and Drop either
 * settle an arrived picture at once or record the fate on a waiting entry, and Publish applies
 * that fate when the picture comes. Each change happens under the lane's lock. m_heldNow counts
 * arrived entries over all lanes so the peak can be tracked. Loans gathered in `release` are
 * destroyed as each method returns, after the lock guard, because the vector is declared before
 * it.
 */
#include "media/heldpictures.h"

#include <algorithm>
#include <utility>

namespace vidarc {

CHeldPictures::Lane* CHeldPictures::Find(Lane* lanes, int channel) {
  return channel >= 0 && channel < kChannels ? &lanes[channel] : nullptr;
}

void CHeldPictures::Recycle(Lane& lane, VideoPicture& picture, std::vector<PictureLoan>& release) {
  if (picture.loan) release.push_back(std::move(picture.loan));
  picture.loan = PictureLoan{};
  // At most kSpareBuffers buffers are kept per lane; any other buffer is freed by the reset below.
  if (picture.buffer && lane.spare.size() < kSpareBuffers) lane.spare.push_back(std::move(picture.buffer));
  picture.buffer.reset();
}

std::deque<CHeldPictures::Entry>::iterator CHeldPictures::Erase(Lane& lane, std::deque<Entry>::iterator it,
                                                                 std::vector<PictureLoan>& release) {
  if (it->arrived) {
    Recycle(lane, it->picture, release);
    --m_heldNow;
  }
  return lane.entries.erase(it);
}

void CHeldPictures::Expect(int channel, uint32_t token) {
  Lane* lane = Find(m_lanes, channel);
  if (!lane || token == 0) return;
  std::vector<PictureLoan> release;
  std::lock_guard<std::mutex> g(lane->lock);
  // Room first: the oldest tokens go (a picture of one that comes later is
  // not expected, and its thread keeps it).
  while (lane->entries.size() >= kMaxEntries) Erase(*lane, lane->entries.begin(), release);
  Entry e;
  e.token = token;
  lane->entries.push_back(std::move(e));
}

void CHeldPictures::Show(int channel, uint32_t token, uint32_t frameTime) {
  Lane* lane = Find(m_lanes, channel);
  if (!lane) return;
  std::vector<PictureLoan> release;  // given back outside the lock
  std::lock_guard<std::mutex> g(lane->lock);
  auto it = std::find_if(lane->entries.begin(), lane->entries.end(), [&](const Entry& e) { return e.token == token; });
  if (it == lane->entries.end()) return;
  if (!it->arrived) {
    it->fate = Fate::kShow;
    it->frameTime = frameTime;
    return;
  }
  it->picture.frameTime = frameTime;
  m_pDisplay->Publish(it->picture);
  Erase(*lane, it, release);
}

void CHeldPictures::Drop(int channel, uint32_t token) {
  Lane* lane = Find(m_lanes, channel);
  if (!lane) return;
  std::vector<PictureLoan> release;
  std::lock_guard<std::mutex> g(lane->lock);
  auto it = std::find_if(lane->entries.begin(), lane->entries.end(), [&](const Entry& e) { return e.token == token; });
  if (it == lane->entries.end()) return;
  if (!it->arrived) {
    it->fate = Fate::kDrop;
    return;
  }
  Erase(*lane, it, release);
}

void CHeldPictures::Clear() {
  for (Lane& lane : m_lanes) {
    std::deque<Entry> gone;
    std::vector<PictureBuffer> spare;
    {
      std::lock_guard<std::mutex> g(lane.lock);
      // Taken out under the lock; the held pictures and spares are freed when `gone` and `spare`
      // go out of scope, after the lock is released.
      gone.swap(lane.entries);
      spare.swap(lane.spare);
    }
    for (const Entry& e : gone)
      if (e.arrived) --m_heldNow;
  }
}

size_t CHeldPictures::Held(int channel) const {
  const Lane* lane = channel >= 0 && channel < kChannels ? &m_lanes[channel] : nullptr;
  if (!lane) return 0;
  std::lock_guard<std::mutex> g(lane->lock);
  return size_t(std::count_if(lane->entries.begin(), lane->entries.end(), [](const Entry& e) { return e.arrived; }));
}

void CHeldPictures::Publish(VideoPicture& picture) {
  Lane* lane = Find(m_lanes, picture.channel);
  if (!lane) return;
  std::vector<PictureLoan> release;
  std::lock_guard<std::mutex> g(lane->lock);
  // A picture with no token skips the entries but is still published under the lane lock, so it
  // keeps its order with held ones.
  if (picture.hold == 0) {
    m_pDisplay->Publish(picture);
    return;
  }
  // Not expected (dropped and forgotten, or let go for room): the thread
  // keeps its picture, and the tokens after it stay.
  auto it = std::find_if(lane->entries.begin(), lane->entries.end(),
                         [&](const Entry& e) { return e.token == picture.hold; });
  if (it == lane->entries.end()) return;
  // The decoding thread works in order: tokens in front of this one whose
  // pictures never came were skipped or refused.
  size_t k = 0, mine = size_t(it - lane->entries.begin());
  // Example: entries [5 arrived, 6 waiting, 7 waiting] and a picture for 7: k=0 keeps 5, k=1
  // erases 6 and mine falls from 2 to 1, leaving 7 at index 1.
  while (k < mine) {
    if (lane->entries[k].arrived) {
      ++k;
    } else {
      lane->entries.erase(lane->entries.begin() + std::ptrdiff_t(k));
      --mine;
    }
  }
  it = lane->entries.begin() + std::ptrdiff_t(mine);
  switch (it->fate) {
    case Fate::kShow:
      picture.frameTime = it->frameTime;
      m_pDisplay->Publish(picture);
      // A plain erase, because this entry never held a picture and m_heldNow never counted it.
      lane->entries.erase(it);
      return;
    case Fate::kDrop:
      lane->entries.erase(it);
      return;
    case Fate::kWait:
      break;
  }
  it->picture = std::move(picture);
  it->arrived = true;
  const size_t now = ++m_heldNow;
  size_t peak = m_peak.load();
  // A failed exchange reloads peak, so the loop ends once the stored peak is at least now, whether
  // this thread or another raised it.
  while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
  }
  // The picture was moved into the entry; its fields are cleared so the thread gets back an empty
  // picture, then a spare buffer if the lane has one.
  picture.buffer.reset();
  picture.loan = PictureLoan{};
  if (!lane->spare.empty()) {
    picture.buffer = std::move(lane->spare.back());
    lane->spare.pop_back();
  }
}

}  // namespace vidarc
