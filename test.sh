#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs the whole test
# suite through CTest. Extra arguments go to ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
install_missing_packages
# In this run a test that needs an X server, a Vulkan device or a reference
# program fails when it finds none, instead of skipping, and the
# configuration stops when a tool that a test is built with is missing: a
# suite that lost any of them cannot pass.
export AESK_REQUIRE_DISPLAY=1 AESK_REQUIRE_VULKAN=1 AESK_REQUIRE_TOOLS=1
# The demand for every tool is kept in the tree: the tree is ./run.sh's too,
# and one that ./run.sh configured first is configured again, once, with it.
require=()
if ! grep -qsx 'AESK_REQUIRE_TOOLS:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  require=(-DAESK_REQUIRE_TOOLS=ON)
fi
configure_and_build "${require[@]}"

# Tests that open a window need an X server; start a private one when there is none.
xvfb_pid=
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
  display_num=99
  while [[ -e /tmp/.X11-unix/X$display_num || -e /tmp/.X$display_num-lock ]]; do
    display_num=$((display_num + 1))
  done
  Xvfb ":$display_num" -screen 0 1280x720x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display_num"
  # Tests must not race the server's start.
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true' EXIT
fi
export SDL_AUDIODRIVER=dummy

cd "$build_dir"
ctest --output-on-failure -j "${AESK_JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@"
