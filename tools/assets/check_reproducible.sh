#!/usr/bin/env bash
# Makes the assets again into a scratch folder and compares them with the committed ones.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 "$root/tools/assets/make_assets.py" --out "$scratch/resources" \
    --icons-out "$scratch/icons"
diff -r "$root/resources" "$scratch/resources"
diff -r "$root/desktop/icons" "$scratch/icons"
echo "the generator reproduces resources/ and desktop/icons/ byte for byte"
