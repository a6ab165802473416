#!/usr/bin/env bash
# Installs what the program needs, builds the program `AeskyraVantored` in the
# tree that ./test.sh builds and tests in (build/; only the program and what
# it links, not the tests) and starts it; arguments go to the program. One
# tree for both scripts compiles each source of the product once: after
# ./test.sh the program is already built.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
install_missing_packages
configure_once_and_build_target AeskyraVantored
exec "$build_dir/src/main/AeskyraVantored" "$@"
