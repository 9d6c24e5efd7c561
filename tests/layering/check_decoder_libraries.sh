#!/usr/bin/env bash
# velmar-decode parses untrusted files, so it is built from the framework's codec library alone:
# the libraries it asks the loader for are the C and C++ runtimes, the codecs and the system call
# filter, never a window system, a sound server or a font library.
set -euo pipefail
decoder=$1
allowed='^(libc|libm|libstdc\+\+|libgcc_s|libz|libFLAC|libvorbis|libvorbisfile|libvorbisenc|libogg|libseccomp|libavformat|libavcodec|libavutil|libswresample)\.so'
needed=$(readelf -d "$decoder" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "readelf found no libraries in $decoder"; exit 1; }
unexpected=$(grep -Ev "$allowed" <<<"$needed" || true)
if [ -n "$unexpected" ]; then
    echo "velmar-decode needs libraries it should not:"; echo "$unexpected"; exit 1
fi
echo "velmar-decode needs: $(tr '\n' ' ' <<<"$needed")"
