#!/usr/bin/env bash
# velmar-decode parses untrusted files, so it is built from the framework's codec library alone:
# the libraries it asks the loader for are the C and C++ runtimes, the codecs and the system call
# filter, never a window system, a sound server or a font library; velmar-decode-plain (given as
# the second argument) not FFmpeg's either, which it exists to leave out.
set -euo pipefail
check() {
  local decoder=$1 allowed=$2 needed unexpected
  needed=$(readelf -d "$decoder" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || { echo "readelf found no libraries in $decoder"; exit 1; }
  unexpected=$(grep -Ev "$allowed" <<<"$needed" || true)
  if [ -n "$unexpected" ]; then
    echo "$(basename "$decoder") needs libraries it should not:"; echo "$unexpected"; exit 1
  fi
  echo "$(basename "$decoder") needs: $(tr '\n' ' ' <<<"$needed")"
}
codecs='libc|libm|libstdc\+\+|libgcc_s|libz|libFLAC|libvorbis|libvorbisfile|libvorbisenc|libogg|libseccomp'
check "$1" "^($codecs|libavformat|libavcodec|libavutil|libswresample)\.so"
check "$2" "^($codecs)\.so"
