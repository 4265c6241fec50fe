#!/usr/bin/env bash
# Makes the assets again into a scratch folder and compares them with the committed ones.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 "$root/tools/assets/make_assets.py" --out "$scratch"
diff -r "$root/resources" "$scratch"
echo "the generator reproduces resources/ byte for byte"
