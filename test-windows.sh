#!/usr/bin/env bash
# Cross-builds strov for Windows with MinGW-w64 (cmake/mingw-w64-x86_64.cmake)
# and runs its tests under Wine with vkd3d on the software Vulkan device, in an
# X server of its own. Installs the packages of tools/windows-packages.txt
# that are missing. Extra arguments go to ctest.
#   AESK_WINDOWS_BUILD_DIR  build tree (default build-windows)
#   AESK_JOBS               parallel jobs of the build and of ctest
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
install_missing_packages "$top/tools/windows-packages.txt"

build_dir=${AESK_WINDOWS_BUILD_DIR:-$top/build-windows}
jobs=${AESK_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$build_dir" -j "$jobs"

# Always a private server: a Wine window must not land on the user's display.
display_num=99
while [[ -e /tmp/.X11-unix/X$display_num || -e /tmp/.X$display_num-lock ]]; do
  display_num=$((display_num + 1))
done
Xvfb ":$display_num" -screen 0 1280x720x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_num"
export WINEPREFIX="$build_dir/wineprefix" WINEDEBUG=-all
# Debian's wine64 keeps its programs, wineserver among them, in /usr/lib/wine
# and puts only a wrapper (if any) on PATH.
if [[ -d /usr/lib/wine ]]; then
  export PATH="$PATH:/usr/lib/wine"
fi
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64)
for program in "$wine" wineserver; do
  if ! command -v "$program" >/dev/null; then
    echo "test-windows.sh: $program not found after installing tools/windows-packages.txt" >&2
    exit 127
  fi
done
cleanup() {
  WINEPREFIX="$build_dir/wineprefix" wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

# One server for the whole run, and the prefix's background programs started
# before any test: started by a test they would inherit its output pipe and
# hold CTest's test listing open.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null
"$wine" wineboot -i >/dev/null 2>&1 </dev/null

cd "$build_dir"
ctest --output-on-failure -j "$jobs" "$@"
