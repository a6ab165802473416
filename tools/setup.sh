#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the Debian packages listed in
# tools/packages.txt that are missing, then configures and builds the project.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${AESK_BUILD_DIR:-$top/build}
# Paths inside the tree are hashed relative to it, so clean checkouts at any
# path share the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
# Debug builds would otherwise hash the build folder too; the price is that a
# cached object's debug information names the folder it was first built in.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The test programs compile against precompiled headers, which ccache caches
# only when it may skip checking for __TIME__-style macros and for #defines
# made before the header (the build defines none there). Sloppiness already
# asked for in the environment is kept.
case ",${CCACHE_SLOPPINESS:-}," in
  *,pch_defines,*time_macros,* | *,time_macros,*pch_defines,*) ;;
  *) export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros ;;
esac

# Installs the missing packages of a list (default tools/packages.txt). One
# query asks for every package at once: a start with nothing missing stays
# quick.
install_missing_packages() {
  local list=${1:-$top/tools/packages.txt}
  local wanted=()
  local pkg
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    wanted+=("$pkg")
  done < "$list"
  ((${#wanted[@]})) || return 0
  local -A installed=()
  local name status
  while read -r name status; do
    [[ "$status" == "install ok installed" ]] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
  local missing=()
  for pkg in "${wanted[@]}"; do
    [[ -n "${installed[${pkg%%:*}]:-}" ]] || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends --no-upgrade "${missing[@]}"
  fi
}

# Configures (on the first run, or when CMake arguments are given) and builds.
# CMake arguments are the function's own followed by AESK_CMAKE_ARGS, split at
# spaces, e.g. AESK_CMAKE_ARGS="-DAESK_TSAN=ON".
configure_and_build() {
  local jobs
  jobs=${AESK_JOBS:-$(nproc 2>/dev/null || echo 2)}
  local cmake_args=("$@")
  local extra=()
  read -r -a extra <<<"${AESK_CMAKE_ARGS:-}"
  cmake_args+=("${extra[@]}")
  if [[ ! -f "$build_dir/build.ninja" ]]; then
    cmake -S "$top" -B "$build_dir" -G Ninja "${cmake_args[@]}"
  elif ((${#cmake_args[@]})); then
    cmake -S "$top" -B "$build_dir" "${cmake_args[@]}"
  fi
  cmake --build "$build_dir" -j "$jobs"
}

# Builds one target in a tree of its own: configures it with the given CMake
# arguments the first time only (AESK_CMAKE_ARGS, when set, each time), so
# that a later start with nothing changed goes straight to the build's
# up-to-date check.
configure_once_and_build_target() {
  local target=$1
  shift
  local jobs
  jobs=${AESK_JOBS:-$(nproc 2>/dev/null || echo 2)}
  local extra=()
  read -r -a extra <<<"${AESK_CMAKE_ARGS:-}"
  if [[ ! -f "$build_dir/build.ninja" ]]; then
    cmake -S "$top" -B "$build_dir" -G Ninja "$@" "${extra[@]}"
  elif ((${#extra[@]})); then
    cmake -S "$top" -B "$build_dir" "${extra[@]}"
  fi
  cmake --build "$build_dir" -j "$jobs" --target "$target"
}
