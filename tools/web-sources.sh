#!/usr/bin/env bash
# Fetches the Debian source packages of the libraries the browser build compiles with emcc
# (SDL2, SDL2_image, SDL2_mixer, libmodplug, SQLite) into a cache outside the clone, once. The
# sources come from the same Debian archive and suite the machine installs from,
# through a deb-src list of our own, so the machine's apt set-up is left as it is.
# Prints the cache folder.
set -euo pipefail
cache="${FROTHEX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/frothex-web}"
apt_dir="$cache/apt"
src_dir="$cache/src"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$src_dir"

packages=(libsdl2 libsdl2-image libsdl2-mixer libmodplug sqlite3)

# The machine's own Debian entries as deb-src ones: its deb822 files and its one-line list.
mkdir -p "$apt_dir/sources.list.d"
: >"$apt_dir/sources.list.d/frothex.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$f" ]] && grep -q 'debian' "$f" || continue
  { sed -e 's/^Types:.*/Types: deb-src/' "$f"; echo; } >>"$apt_dir/sources.list.d/frothex.sources"
done
list="$apt_dir/sources.list"
: >"$list"
if [[ -f /etc/apt/sources.list ]]; then
  grep -E '^deb ' /etc/apt/sources.list | grep debian | sed 's/^deb /deb-src /' >>"$list" || true
fi
opts=(-o "Dir::Etc::sourcelist=$list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir"
      -o "Dir::Cache::archives=$apt_dir/archives" -o "APT::Get::List-Cleanup=0")
# Root's downloads into this folder need no sandbox user (apt's _apt cannot write here).
[[ $(id -u) -eq 0 ]] && opts+=(-o "APT::Sandbox::User=root")

need_update=0
for p in "${packages[@]}"; do
  compgen -G "$src_dir/$p/*.dsc" >/dev/null || need_update=1
done
if [[ $need_update -eq 1 ]]; then
  apt-get "${opts[@]}" -qq update >&2
  for p in "${packages[@]}"; do
    compgen -G "$src_dir/$p/*.dsc" >/dev/null && continue
    mkdir -p "$src_dir/$p.part"
    (cd "$src_dir/$p.part" && apt-get "${opts[@]}" -qq source --download-only "$p" >&2)
    rm -rf "$src_dir/$p"
    mv "$src_dir/$p.part" "$src_dir/$p"
  done
fi
echo "$cache"
