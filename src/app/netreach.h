#pragma once
// One of the connection's capabilities as a part of the main window reaches
// it. The connection is made at login and destroyed at logout, so a part is
// handed a way to the capability rather than the capability itself: it is
// looked up at each use and is null while disconnected. A part keeps the
// reach, never the pointer it gives past the call that asked for it.
//
// The window's parts are built with reaches to exactly the capabilities
// each uses (mainparts.cpp); none is handed the whole connection.
//
// User-interface thread only (the connection is made and destroyed there).
#include <functional>
#include <utility>

namespace vidarc {

template <class T>
class NetReach {
 public:
  // Reaches nothing: a part made where no connection is ever made.
  NetReach() = default;
  explicit NetReach(std::function<T*()> find) : m_find(std::move(find)) {}

  // The capability; null while disconnected.
  T* get() const { return m_find ? m_find() : nullptr; }
  // For a caller that knows the connection stands.
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::function<T*()> m_find;
};

}  // namespace vidarc
