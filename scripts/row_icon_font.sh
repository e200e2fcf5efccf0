#!/usr/bin/env bash
# Makes ui/src/assets/row_icons.ttf, the icon font of list rows: the characters named in
# ui/src/components/row_icons.ts, taken from the icon library's font (lucide-static, a
# development package of ui/). Run it after changing that list; the result is committed.
# Needs fontTools (Debian: python3-fonttools) and `npm ci` in ui/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source_font="$root/ui/node_modules/lucide-static/font/lucide.ttf"
[[ -f $source_font ]] || { echo "missing $source_font: run npm ci in ui/" >&2; exit 2; }
/usr/bin/python3 -c "import fontTools" 2>/dev/null ||
  { echo "needs fontTools: apt-get install python3-fonttools" >&2; exit 2; }
# The code points as written in row_icons.ts ("\ue063").
unicodes=$(grep -o '\\u[0-9a-fA-F]\{4\}' "$root/ui/src/components/row_icons.ts" |
  sed 's/\\u/U+/' | sort -u | paste -sd, -)
[[ -n $unicodes ]] || { echo "no code points found in row_icons.ts" >&2; exit 2; }
/usr/bin/python3 -m fontTools.subset "$source_font" --unicodes="$unicodes" \
  --output-file="$root/ui/src/assets/row_icons.ttf" --no-hinting --layout-features= \
  --name-IDs='*'
echo "ui/src/assets/row_icons.ttf: $unicodes"
