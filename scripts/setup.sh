# Sourced by run.sh and test.sh: installs missing Debian packages and
# configures + builds the tree incrementally in build/ (or $TV_BUILD_DIR).
set -euo pipefail

TV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TV_BUILD_DIR="${TV_BUILD_DIR:-$TV_ROOT/build}"

tv_install_packages() {
  local wanted missing=()
  wanted=$(grep -v -E '^\s*(#|$)' "$TV_ROOT/scripts/packages.txt")
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# tv_build [extra cmake arguments...]; $TV_CMAKE_ARGS adds more (CI turns
# warnings into errors with it).
tv_build() {
  local generator=() extra=()
  [ -f "$TV_BUILD_DIR/CMakeCache.txt" ] || generator=(-G Ninja)
  [ -n "${TV_CMAKE_ARGS:-}" ] && read -r -a extra <<<"$TV_CMAKE_ARGS"
  cmake -S "$TV_ROOT" -B "$TV_BUILD_DIR" "${generator[@]}" "${extra[@]}" "$@" >/dev/null
  cmake --build "$TV_BUILD_DIR" -j "$(nproc)"
}
