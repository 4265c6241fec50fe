#!/usr/bin/env bash
# Makes the assets again into a scratch folder and compares them with the committed ones.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 "$root/tools/assets/make_assets.py" --out "$scratch/resources" \
    --icons-out "$scratch/icons" --ids-out "$scratch/ResourceIds.h"
diff -r "$root/resources" "$scratch/resources"
diff -r "$root/desktop/icons" "$scratch/icons"
diff "$root/src/platform/resources/ResourceIds.h" "$scratch/ResourceIds.h"
echo "the generator reproduces resources/, desktop/icons/ and the resource ids byte for byte"
