#!/usr/bin/env bash
# Installs what the program needs, builds the program alone in a tree of its
# own (build-program/, tests and benchmarks off) and starts it; arguments go
# to the program.
set -euo pipefail
AESK_BUILD_DIR=${AESK_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/build-program}
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
install_missing_packages
configure_once_and_build_target AeskyraVantored -DAESK_TESTS=OFF -DAESK_BENCH=OFF
exec "$build_dir/src/main/AeskyraVantored" "$@"
