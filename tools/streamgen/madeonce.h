#pragma once
// Test streams are made once per process and request: every recorder and
// test that asks for the same channel, size, length and key interval gets the
// same bytes, and different requests are made at the same time when asked for
// from several threads.
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace streamgen {

using StreamKey = std::tuple<int, int, int, int, int>;  // channel, width, height, frames, key interval

template <class Stream, class Make>
std::shared_ptr<const Stream> MadeOnce(const StreamKey& key, Make make) {
  struct Entry {
    std::once_flag once;
    std::shared_ptr<const Stream> stream;
  };
  static std::mutex lock;
  static std::map<StreamKey, std::shared_ptr<Entry>> made;
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard<std::mutex> g(lock);
    auto& slot = made[key];
    if (!slot) slot = std::make_shared<Entry>();
    entry = slot;
  }
  std::call_once(entry->once, [&] { entry->stream = std::make_shared<const Stream>(make()); });
  return entry->stream;
}

}  // namespace streamgen
