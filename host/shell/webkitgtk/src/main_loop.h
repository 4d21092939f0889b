#pragma once
// Running work on the main loop from any thread. The callable (and whatever it
// owns) is kept by the main context until it ran, and destroyed there.
#include <glib.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace orvane::shell {

template <typename F>
void invokeOnMain(F&& work) {
  using Work = std::decay_t<F>;
  auto owned = std::make_unique<Work>(std::forward<F>(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

}  // namespace orvane::shell
