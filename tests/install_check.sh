#!/usr/bin/env bash
# Installs the build into a scratch folder as a package would (an unusual prefix under
# DESTDIR) and checks what a desktop finds there: the programs, the menu entry and metainfo
# (both validated), the icon at every size, and a manual page for each program.
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
prefix=/opt/frothex-check
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$stage$prefix"
id=com.qorvel.frothex
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ "$("$root/bin/frothex" --version)" == "Frothex 3.0" ]] || fail "the installed game does not run"
if [[ -f "$build/server/frothex-server" ]]; then
  [[ "$("$root/bin/frothex-server" --version)" == "frothex-server 3.0" ]] ||
    fail "the installed server does not run"
  [[ -s "$root/share/man/man1/frothex-server.1" ]] || fail "no manual page of the server"
  grep -q 'add\\-tournament' "$root/share/man/man1/frothex-server.1" ||
    fail "the server's manual lacks its commands"
fi

desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "Categories=Game;CardGame;" "$desktop" || fail "the menu entry is not a card game"
# The entry starts the program where it ends up, whatever the prefix.
grep -qx "Exec=$prefix/bin/frothex" "$desktop" || fail "the menu entry's Exec is not $prefix/bin/frothex"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry names another icon"

metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
grep -q '<release version="3.0"' "$metainfo" || fail "the metainfo's release is not 3.0"
grep -q '<content_rating type="oars-1.1">' "$metainfo" || fail "no content rating"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not name the menu entry"

for n in 16 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${n}x${n}/apps/$id.png"
  [[ -f "$icon" ]] || fail "no ${n}x${n} icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [[ "$size" == "${n}x${n}" ]] || fail "the ${n}x${n} icon is $size"
done

page="$root/share/man/man6/frothex.6"
[[ -s "$page" ]] || fail "no manual page of the game"
grep -q '^\.SH OPTIONS' "$page" || fail "the game's manual has no options"
grep -q 'import\\-registry' "$page" || fail "the game's manual lacks --import-registry"
echo "installed under DESTDIR$prefix: programs, menu entry, metainfo, 7 icons, manual pages"
