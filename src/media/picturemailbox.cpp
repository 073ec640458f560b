#include "media/picturemailbox.h"

#include <utility>

namespace vidarc {

uint64_t CPictureMailbox::Post(VideoPicture& picture, bool awaited) {
  const int c = picture.channel;
  if (c < 0 || c >= kChannels) return 0;
  Slot& s = m_slot[c];
  std::lock_guard<std::mutex> g(s.lock);
  picture.serial = ++s.posts;
  // Only the buffer and the loan go back: the producer keeps the
  // description of what it just posted (its channel above all) for what it
  // does next, and gives the loan back to its decoder outside this lock.
  PictureBuffer previous = std::move(s.picture.buffer);
  PictureLoan previousLoan = std::move(s.picture.loan);
  s.picture = std::move(picture);
  picture.buffer = std::move(previous);
  picture.loan = std::move(previousLoan);
  s.fresh = true;
  s.awaited = awaited;
  s.waiter = nullptr;
  return s.picture.serial;
}

bool CPictureMailbox::Take(int channel, VideoPicture& shown) {
  if (channel < 0 || channel >= kChannels) return false;
  Slot& s = m_slot[channel];
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.fresh) return false;
  std::swap(s.picture, shown);
  s.fresh = false;
  if (IPictureWaiter* w = std::exchange(s.waiter, nullptr)) w->PictureTaken();
  return true;
}

bool CPictureMailbox::Waiting(int channel, IPictureWaiter* waiter) {
  if (channel < 0 || channel >= kChannels) return false;
  Slot& s = m_slot[channel];
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.fresh || !s.awaited) return false;
  s.waiter = waiter;
  return true;
}

void CPictureMailbox::Forget(int channel, IPictureWaiter* waiter) {
  if (channel < 0 || channel >= kChannels) return;
  Slot& s = m_slot[channel];
  std::lock_guard<std::mutex> g(s.lock);
  if (s.waiter == waiter) s.waiter = nullptr;
}

bool CPictureMailbox::HasNew(int channel) const {
  if (channel < 0 || channel >= kChannels) return false;
  std::lock_guard<std::mutex> g(m_slot[channel].lock);
  return m_slot[channel].fresh;
}

}  // namespace vidarc
