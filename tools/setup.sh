#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the Debian packages listed in
# tools/packages.txt that are missing, then configures and builds the project.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${AESK_BUILD_DIR:-$top/build}
# Paths inside the tree are hashed relative to it, so clean checkouts at any
# path share the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}

install_missing_packages() {
  local missing=()
  local pkg
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$top/tools/packages.txt"
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends --no-upgrade "${missing[@]}"
  fi
}

configure_and_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [[ ! -f "$build_dir/build.ninja" ]]; then
    cmake -S "$top" -B "$build_dir" -G Ninja "$@"
  elif (($#)); then
    cmake -S "$top" -B "$build_dir" "$@"
  fi
  cmake --build "$build_dir" -j "$jobs"
}
