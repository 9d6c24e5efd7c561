#!/usr/bin/env bash
# Installs the build into a throw-away prefix, as `cmake --install` does for a user, and checks
# the result with the desktop's own validators: the launcher entry, the AppStream metainfo, the
# icons it names and the manual pages, which must list every option the programs take.
#   check_installed_files.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
usr=$prefix/usr
id=com.skelwick.velmar
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml

for program in velmar velmar-render; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program is not installed as a program"
done
for decoder in velmar-decode velmar-decode-plain; do
  [ -x "$usr/lib/velmar/$decoder" ] || fail "lib/velmar/$decoder, which both programs start to decode files, is not installed"
done
for file in "$desktop" "$metainfo" "$usr/share/man/man1/velmar.1.gz" "$usr/share/man/man1/velmar-render.1.gz"; do
  [ -f "$file" ] || fail "${file#"$prefix"/} is not installed"
done

# The validators print warnings and hints but only errors fail them; a clean entry prints nothing.
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate has remarks: $validation"
# --no-net: the screenshot and homepage are named by their address; no network is needed to
# check the document, and the build machine has none.
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli: $(appstreamcli validate --no-net "$metainfo")"

# What the entry points at is really there.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = "velmar %f" ] || fail "Exec is '$(entry Exec)'"
icon=$(entry Icon)
png=$usr/share/icons/hicolor/256x256/apps/$icon.png
svg=$usr/share/icons/hicolor/scalable/apps/$icon.svg
file --brief "$png" | grep -q "PNG image data, 256 x 256" || fail "the 256x256 icon is $(file --brief "$png")"
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg" || fail "no scalable icon $icon.svg"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not name $id.desktop"

# Manual pages: no formatter warnings, and every option of the program's --help documented.
for program in velmar velmar-render; do
  page=$usr/share/man/man1/$program.1.gz
  warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1) || true
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  source=$(zcat "$page" | sed 's/\\-/-/g')
  for option in $(env -u DISPLAY "$usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$source" || fail "$program.1 does not document $option"
  done
done

echo "installed files: launcher, metainfo, icons and manual pages pass"
