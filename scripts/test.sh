#!/usr/bin/env bash
# Builds tipvault and runs every test. Window tests get a virtual display
# (xvfb-run) when there is none.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tv_install_packages
tv_build
cd "$TV_BUILD_DIR"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
fi
exec ctest --output-on-failure -j "$(nproc)" "$@"
