#!/usr/bin/env bash
# Installs the build into a scratch folder as a package would (an unusual prefix under
# DESTDIR) and checks what a desktop finds there: the programs, the menu entry and metainfo
# (both validated), the icon at every size, a manual page for each program that renders without
# a warning, the licence, and that the install changed nothing in the build folder.
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
prefix=/opt/frothex-check
id=com.qorvel.frothex
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every file of the build folder with its size and time, but CMake's own list of what it
# installed and what the tests running beside this one write (CTest's logs, sanitizer reports,
# the pages' screenshots).
# Folders are left out: their times move whenever a test beside this one makes or removes a file.
listing() {
  find "$build" \( -path "$build/install_manifest*.txt" -o -path "$build/Testing" \
    -o -path "$build/tsan-reports" -o -path "$build/server/tests/shots" \) -prune -o ! -type d -printf '%p %s %T@\n' | sort
}
before="$(listing)"
if [[ $(id -u) -eq 0 ]]; then
  # As an ordinary user, for whom the build folder is read-only.
  chmod 777 "$stage"
  setpriv --reuid=nobody --regid=nogroup --clear-groups env DESTDIR="$stage" \
    cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
else
  DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null ||
    fail "cmake --install failed"
fi
[[ "$(listing)" == "$before" ]] || fail "the install changed the build folder:
$(diff <(echo "$before") <(listing) | head)"
root="$stage$prefix"

[[ "$("$root/games/frothex" --version)" == "Frothex 3.0" ]] || fail "the installed game does not run"
[[ "$("$root/bin/frothex-server" --version)" == "frothex-server 3.0" ]] ||
  fail "the installed server does not run"

# The pages render without a warning and have the sections a reader looks for.
for page in "$root/share/man/man6/frothex.6.gz" "$root/share/man/man1/frothex-server.1.gz"; do
  [[ -s "$page" ]] || fail "no manual page $page"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$(basename "$page") renders with warnings: $warnings"
  for section in OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    zgrep -q "^\.SH $section\$" "$page" || fail "$(basename "$page") has no $section"
  done
done
server_page="$root/share/man/man1/frothex-server.1.gz"
for topic in 'add\\-tournament' 'POSTGRESQL' '/api/tournaments' 'screen=1'; do
  zgrep -q "$topic" "$server_page" || fail "the server's manual lacks $topic"
done

desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "Categories=Game;CardGame;" "$desktop" || fail "the menu entry is not a card game"
# The entry starts the program where it ends up, whatever the prefix.
grep -qx "Exec=$prefix/games/frothex" "$desktop" || fail "the menu entry's Exec is not $prefix/games/frothex"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry names another icon"

metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no licence"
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

zgrep -q 'import\\-registry' "$root/share/man/man6/frothex.6.gz" ||
  fail "the game's manual lacks --import-registry"
for doc in frothex frothex-server; do
  grep -q "^License: MIT" "$root/share/doc/$doc/copyright" || fail "$doc's copyright names no MIT"
done
echo "installed under DESTDIR$prefix: programs, menu entry, metainfo, 7 icons, manual pages"
