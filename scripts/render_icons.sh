#!/usr/bin/env bash
# Renders the program's icons from resources/icons/com.kelmora.app.svg into the PNG files the
# build embeds and installs (32, 128 and 256 pixels square). Run it after changing the SVG and
# commit the PNGs; the build itself needs no SVG renderer.
set -euo pipefail
dir=$(cd "$(dirname "$0")/../resources/icons" && pwd)
render() { rsvg-convert -w "$1" -h "$1" "$dir/com.kelmora.app.svg" -o "$dir/$2"; }
render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png
