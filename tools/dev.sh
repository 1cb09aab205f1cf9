#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, then either
# starts the program (start), runs every test and then the native tests once more under the
# sanitizers (test), or only the sanitized native tests (sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(build-essential cmake pkg-config git clang libargon2-dev libutf8proc-dev zlib1g-dev
  libwebkit2gtk-4.1-dev libsodium-dev nlohmann-json3-dev libbrotli-dev libzip-dev libx11-dev
  libgtest-dev libgmock-dev googletest
  xvfb xauth x11-utils xdotool imagemagick webkit2gtk-driver poppler-utils zip unzip)

install_packages() {
  local missing=()
  for p in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Node.js may come from elsewhere than Debian; only a machine without it gets Debian's.
  command -v node > /dev/null || missing+=(nodejs)
  command -v npm > /dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

install_node_modules() {
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
  fi
}

build() {
  local extra=()
  [ "${CI:-}" = "true" ] && extra+=(-DTARNWICK_WERROR=ON)
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" > /dev/null
  cmake --build build -j"$(nproc)"
}

# The native tests once more, built with the address and undefined-behaviour sanitizers in a
# build directory of their own (only their targets are built there).
sanitized_native_tests() {
  local extra=()
  [ "${CI:-}" = "true" ] && extra+=(-DTARNWICK_WERROR=ON)
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON "${extra[@]}" > /dev/null
  cmake --build build-asan -j"$(nproc)" --target sanitized_native_tests
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j5 -R '^native\.' -E '^native\.ai$'
}

# Tests that need a window get a virtual display of their own.
with_display() {
  if [ -n "${DISPLAY:-}" ] && [ "${CI:-}" != "true" ]; then "$@"; return; fi
  local n
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp > /dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  DISPLAY=":$n" "$@"
}

case "${1:-}" in
  start)
    install_packages; install_node_modules; build
    exec ./build/tarnwick ;;
  test)
    install_packages; install_node_modules; build
    status=0
    with_display ctest --test-dir build --output-on-failure -j5 || status=$?
    # The native tests once more under the sanitizers, also when the first round failed, so one
    # run shows both.
    sanitized_native_tests || status=$?
    exit "$status" ;;
  sanitize)
    install_packages; sanitized_native_tests ;;
  *)
    echo "usage: tools/dev.sh start|test|sanitize" >&2; exit 2 ;;
esac
