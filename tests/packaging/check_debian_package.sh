#!/usr/bin/env bash
# Builds the Debian package from the build folder as a packager would (cpack -G DEB), checks its
# control fields and contents with dpkg-deb, installs it into a throw-away root, runs the
# programs from there, and asks apt whether this Debian could install it.
#   check_debian_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = velmar ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "the description is a synopsis only: $description"
[ "$(head -n1 <<<"$description" | wc -c)" -le 81 ] || fail "the synopsis is longer than 80 characters"
[ "$(basename "$deb")" = "velmar_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for path in ./usr/bin/velmar ./usr/bin/velmar-render ./usr/lib/velmar/velmar-decode ./usr/lib/velmar/velmar-decode-plain ./usr/share/applications/com.skelwick.velmar.desktop \
            ./usr/share/metainfo/com.skelwick.velmar.metainfo.xml \
            ./usr/share/icons/hicolor/256x256/apps/com.skelwick.velmar.png \
            ./usr/share/icons/hicolor/scalable/apps/com.skelwick.velmar.svg \
            ./usr/share/man/man1/velmar.1.gz ./usr/share/man/man1/velmar-render.1.gz ./usr/share/doc/velmar/README.md; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

# A throw-away dpkg database: the package's own dependencies are the host's business, checked below.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --install "$deb" >/dev/null 2>&1 || fail "dpkg could not install it into $root"
dpkg --root="$root" --status velmar | grep -qx "Status: install ok installed" || fail "dpkg does not list it as installed"

help=$(env -u DISPLAY "$root/usr/bin/velmar-render" --help) || fail "the installed velmar-render --help failed"
[ "$(head -n1 <<<"$help")" = "usage: velmar-render INPUT OUTPUT [options]" ] || fail "velmar-render --help: $help"
[ "$(env -u DISPLAY "$root/usr/bin/velmar" --version)" = "velmar $version" ] || fail "velmar --version"

# Every shared library the programs link, as the loader finds it here, must come from a package
# that Depends names. dpkg may know a merged-/usr path under either of its two names.
owner_of() {
  local path=$1 candidate
  for candidate in "$path" "${path#/usr}" "/usr$path"; do
    dpkg --search "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  return 1
}
depends=$(field Depends)
depended_packages=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//')
for binary in "$root/usr/bin/velmar" "$root/usr/bin/velmar-render" "$root/usr/lib/velmar/velmar-decode" \
              "$root/usr/lib/velmar/velmar-decode-plain"; do
  program=$(basename "$binary")
  resolved=$(ldd "$binary")
  for library in $(readelf --dynamic "$binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    path=$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' <<<"$resolved")
    owner=$(owner_of "$path") || fail "no installed package holds $library ($path)"
    grep -qxF "$owner" <<<"$depended_packages" || fail "$program links $library from $owner, which Depends lacks: $depends"
  done
done

# Satisfiable here: apt resolves every dependency against the installed and the available packages.
simulation=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) || fail "apt-get cannot install it: $simulation"
grep -q "^Inst velmar " <<<"$simulation" || fail "apt-get would not install velmar: $simulation"

# A render with the installed program, when sox is there to make the input.
if command -v sox >/dev/null; then
  sox -n -r 44100 -c 2 "$work/tone.wav" synth 0.5 sine 441
  "$root/usr/bin/velmar-render" "$work/tone.wav" "$work/tone.flac" --bits 24 --quiet || fail "the installed velmar-render failed"
  # At unchanged speed and pitch the render is exactly as long as its input.
  [ "$(soxi -s "$work/tone.flac")" = 22050 ] || fail "the installed velmar-render wrote $(soxi -s "$work/tone.flac") samples"
fi

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
