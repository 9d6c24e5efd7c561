#!/usr/bin/env bash
# Velmar's one entry point: installs what is missing, builds, then runs the app or the test suite.
#   ./velmar.sh run     build Release and start the app
#   ./velmar.sh test    build and run every test with CTest
#   ./velmar.sh bench   build and run the benchmarks
#   ./velmar.sh format  reformat every source file to .clang-format (test checks it first)
#   ./velmar.sh sanitize address|thread
#                       build with ASan+UBSan (every test) or TSan (playback and app tests) in
#                       build-address or build-thread and run those tests under it
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${VELMAR_BUILD_DIR:-build}

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source libjack-jackd2-dev libasound2-dev
  libflac-dev libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librubberband-dev libsoundtouch-dev libfftw3-dev rubberband-cli soundstretch
  xvfb xauth jackd2 jack-tools
  dpkg-dev file groff-base desktop-file-utils appstream shared-mime-info
  sox flac vorbis-tools lame ffmpeg time libseccomp-dev clang-format-14
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libqm-dsp-dev libaubio-dev fluidsynth fluid-soundfont-gm espeak-ng python3 python3-mir-eval
)

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure_and_build() {
  local type=$1
  shift
  # Configure once: the build re-runs CMake itself when a CMakeLists changes, and a needless
  # configure would make the framework's resource rule rebuild the artwork arrays every time.
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}

source_files() {
  git ls-files -- '*.cpp' '*.h' '*.c' 2>/dev/null || find engine analysis playback ui app tools tests bench fuzz -name '*.cpp' -o -name '*.h'
}

# Fast, before any build: a file that differs from .clang-format fails the run and names itself.
check_format() {
  local report
  report=$(source_files | xargs clang-format-14 --dry-run --Werror 2>&1 >/dev/null | grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u) || true
  [ -z "$report" ] && return 0
  echo "These files differ from .clang-format (./velmar.sh format mends them):" >&2
  sed 's/^/  /' <<<"$report" >&2
  return 1
}

with_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

case "${1:-}" in
  run)
    install_missing_packages
    configure_and_build Release
    with_display "$BUILD_DIR/app/Velmar_artefacts/Release/Velmar"
    ;;
  test)
    install_missing_packages
    check_format
    configure_and_build Release
    with_display ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
    ;;
  bench)
    install_missing_packages
    configure_and_build Release
    for b in "$BUILD_DIR"/bench/*_artefacts/Release/* "$BUILD_DIR"/bench/*_bench; do
      if [ -f "$b" ] && [ -x "$b" ]; then with_display "$b"; fi
    done
    ;;
  format)
    install_missing_packages
    source_files | xargs clang-format-14 -i
    ;;
  sanitize)
    kind=${2:-}
    case "$kind" in
      address) areas=() ;;                       # every test but the packaging checks
      thread) areas=(-L 'playback|app') ;;       # the tests where threads meet
      *) echo "usage: $0 sanitize address|thread" >&2; exit 2 ;;
    esac
    install_missing_packages
    BUILD_DIR=build-$kind
    configure_and_build RelWithDebInfo "-DVELMAR_SANITIZE=$kind"
    supp=$PWD/tests/sanitizers
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$supp/leaks.supp:print_suppressions=0
    export UBSAN_OPTIONS=suppressions=$supp/undefined.supp:print_stacktrace=1:halt_on_error=1
    export TSAN_OPTIONS=suppressions=$supp/threads.supp:halt_on_error=1:second_deadlock_stack=1
    with_display ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" -LE packaging "${areas[@]}"
    ;;
  *)
    echo "usage: $0 run|test|bench|format|sanitize address|thread" >&2
    exit 2
    ;;
esac
