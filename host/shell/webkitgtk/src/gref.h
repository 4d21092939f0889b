#pragma once
// Owners of GLib-style references and descriptors: each holds one reference
// (or one descriptor) and gives it back exactly once. Move-only.
#include <glib-object.h>

#include <memory>
#include <utility>

#include "orvane/unique_fd.h"

namespace orvane::shell {

// How a type is referenced and released; GObjects by default. Boxed and other
// reference-counted types add a specialisation next to their use.
template <typename T>
struct GRefTraits {
  static T* ref(T* p) { return static_cast<T*>(g_object_ref(p)); }
  static void unref(T* p) { g_object_unref(p); }
};

template <typename T>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller owns (a "transfer full" return).
  static GRef adopt(T* p) { return GRef(p); }
  // Adds a reference of its own to a borrowed pointer.
  static GRef retain(T* p) { return GRef(p ? GRefTraits<T>::ref(p) : nullptr); }

  ~GRef() { reset(); }
  GRef(GRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GRef& operator=(GRef&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives the reference away (to an API that takes ownership).
  T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (p_) GRefTraits<T>::unref(std::exchange(p_, nullptr));
  }

 private:
  explicit GRef(T* p) : p_(p) {}
  T* p_ = nullptr;
};

// g_malloc'd text (g_free).
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFreeDeleter>;

// A GError owned until handled.
struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

using orvane::UniqueFd;

}  // namespace orvane::shell
