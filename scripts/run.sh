#!/usr/bin/env bash
# Builds tipvault and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tv_install_packages
tv_build
exec "$TV_BUILD_DIR/app/tipvault" "$@"
