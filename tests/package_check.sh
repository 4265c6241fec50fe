#!/usr/bin/env bash
# Makes the two Debian packages from a build, checks them with lintian, installs them with dpkg
# into a throwaway root, runs the game, starts the server by its systemd unit's command line as
# an ordinary user, synchronises a real game with it, validates the unit, the menu entry and the
# metainfo, purges both packages and finds nothing left behind. Nothing of the machine's own
# changes: the packages, the root and the server's store all live in one scratch folder.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 755 "$work"

# As root the programs run as nobody, the way the unit runs the server: not as root.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
game_deb="$work/out/frothex_3.0_amd64.deb"
server_deb="$work/out/frothex-server_3.0_amd64.deb"
[[ -f "$game_deb" && -f "$server_deb" ]] || fail "cpack made $(ls "$work/out")"
dpkg-deb -f "$game_deb" Depends | grep -q 'libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libcurl4 | libcurl3-gnutls' ||
  fail "the game's package does not name the libraries it opens at run time"
dpkg-deb -f "$game_deb" Depends | grep -q 'libsdl2-2.0-0' ||
  fail "the game's package lacks the libraries dpkg-shlibdeps finds"
dpkg-deb -f "$server_deb" Depends | grep -q 'libsqlite3-0' ||
  fail "the server's package lacks the libraries dpkg-shlibdeps finds"
lintian --fail-on error,warning "$game_deb" "$server_deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports: $(grep -v 'root privileges' "$work/lintian.log")"

# A root of its own, with an empty package database.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends)
"${dpkg_root[@]}" -i "$game_deb" "$server_deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$work/dpkg.log")"

[[ "$("$root/usr/games/frothex" --version)" == "Frothex 3.0" ]] || fail "the game does not run"
for program in "$root/usr/games/frothex" "$root/usr/bin/frothex-server"; do
  ! readelf -S "$program" | grep -q '\.symtab' || fail "$program is not stripped"
done
desktop-file-validate "$root/usr/share/applications/com.qorvel.frothex.desktop" ||
  fail "desktop-file-validate refuses the menu entry"
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/com.qorvel.frothex.metainfo.xml" \
  >/dev/null || fail "appstreamcli refuses the metainfo"

unit="$root/lib/systemd/system/frothex-server.service"
[[ -f "$unit" && -f "$root/etc/default/frothex-server" ]] || fail "no unit or no settings"
# systemd-analyze checks that the unit's program and manual page exist: here, in the root.
mkdir "$work/unit"
sed "s|/usr/bin/frothex-server|$root/usr/bin/frothex-server|" "$unit" >"$work/unit/frothex-server.service"
MANPATH="$root/usr/share/man" systemd-analyze verify "$work/unit/frothex-server.service" ||
  fail "systemd-analyze verify refuses the unit"

# The server's command line as systemd makes it: ${NAME} one word, $NAME split at spaces, the
# settings file's values over the unit's defaults; the store and the address are the test's.
set -a
# shellcheck disable=SC1091
source "$root/etc/default/frothex-server"
set +a
mkdir "$work/state"
chmod 777 "$work/state"
FROTHEX_DB="$work/state/server.sqlite3"
FROTHEX_LISTEN=127.0.0.1:0
exec_start="$(sed -n 's/^ExecStart=//p' "$unit")"
command=()
for word in $exec_start; do
  case "$word" in
    \$\{*\}) name="${word:2:-1}"; command+=("${!name}") ;;
    \$*) name="${word:1}"; read -ra split <<<"${!name}"; command+=("${split[@]}") ;;
    *) command+=("$word") ;;
  esac
done
command[0]="$root${command[0]}"
# The browser's game from the root's data folder: the program's own default is the real /usr.
command+=(--play "$root/usr/share/frothex/play")
server=("${as_user[@]}" "$root/usr/bin/frothex-server" --db "$FROTHEX_DB")

echo 'secret' | "${server[@]}" add-account ann --alias Ann || fail "add-account failed"
"${server[@]}" add-tournament --title "Package Cup" --start now --days 7 --seed 77 >/dev/null ||
  fail "add-tournament failed"
"${as_user[@]}" "${command[@]}" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
port=""
for _ in $(seq 600); do
  port="$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/server.out")"
  [[ -n "$port" ]] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended: $(cat "$work/server.err")"
  sleep 0.1
done
[[ -n "$port" ]] || fail "the server never said where it listens"

# The game logs in as ann from the tournament chooser and synchronises.
cp "$(dirname "${BASH_SOURCE[0]}")/sync_ann.script" "$work/sync.txt"
game=("$root/usr/games/frothex" --headless --data-dir "$work/game")
"${game[@]}" --script "$work/sync.txt" --fast --server "127.0.0.1:$port" >"$work/game.log" 2>&1 ||
  fail "the game failed: $(cat "$work/game.log")"
"${game[@]}" --export-registry - | grep -q '"TOURNAMENT_TITLE"="Package Cup"' ||
  fail "the game holds no Package Cup after synchronising: $(cat "$work/server.err")"
grep -q 'getTourList' "$work/server.err" || fail "the server logged no getTourList"
# Where the browser's game was built, the server's package carries it and serves it at /play/.
if [[ -f "$(dirname "${BASH_SOURCE[0]}")/../build-web/play/frothex.wasm" ]]; then
  [[ -f "$root/usr/share/frothex/play/frothex.wasm" ]] ||
    fail "the server's package lacks the browser's game"
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /play/frothex.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  head="$(timeout 10 sed -n '1,/^\r$/p' <&3)"
  exec 3<&-
  grep -q '^HTTP/1.1 200' <<<"$head" && grep -qi '^Content-Type: application/wasm' <<<"$head" ||
    fail "the installed server does not serve the browser's game: $head"
fi
kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=""
[[ $status -eq 0 ]] || fail "the server ended with $status on SIGTERM"

"${dpkg_root[@]}" --purge frothex frothex-server >"$work/dpkg.log" 2>&1 ||
  fail "dpkg --purge failed: $(cat "$work/dpkg.log")"
left="$(find "$root" -mindepth 1 -path "$root/var/lib/dpkg" -prune -o -print |
  grep -v -x -e "$root/var" -e "$root/var/lib" || true)"
[[ -z "$left" ]] || fail "left behind after the purge: $left"
! compgen -G "$root/var/lib/dpkg/info/frothex*" >/dev/null || fail "dpkg still lists frothex"
echo "packages made, lintian clean, installed, the game synchronised, purged without a trace"
