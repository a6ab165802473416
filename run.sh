#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it; arguments go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"
install_missing_packages
configure_and_build
exec "$build_dir/src/main/AeskyraVantored" "$@"
