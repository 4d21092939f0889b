#!/usr/bin/env bash
# The real desktop window under a private Xvfb display, driven by WebKitWebDriver.
# Uses the client from $ORVANE_BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ORVANE_BUILD_DIR:-build}
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
client="$build_dir/host/cmd/orvane-client"
if [ ! -x "$client" ]; then
  echo "test-window: $client is not built (make host, or set ORVANE_BUILD_DIR)" >&2
  exit 1
fi
for tool in Xvfb xwininfo xdotool /usr/bin/WebKitWebDriver; do
  command -v "$tool" >/dev/null || { echo "test-window: $tool is missing (make setup)" >&2; exit 1; }
done

drag_source="$build_dir/e2e/window/drag-source/orvane-drag-source"
if [ ! -x "$drag_source" ]; then
  echo "test-window: $drag_source is not built (the drop tests need it)" >&2
  exit 1
fi

notification_daemon="$build_dir/e2e/window/notification-daemon/orvane-notification-daemon"
if [ ! -x "$notification_daemon" ]; then
  echo "test-window: $notification_daemon is not built (the notification test needs it)" >&2
  exit 1
fi
command -v dbus-daemon >/dev/null || { echo "test-window: dbus-daemon is missing (make setup)" >&2; exit 1; }

export ORVANE_CLIENT="$client"
export ORVANE_DRAG_SOURCE="$drag_source"
export ORVANE_NOTIFICATION_DAEMON="$notification_daemon"
bash scripts/with-xvfb.sh node --import tsx --test --test-concurrency=1 e2e/window/*.test.ts
