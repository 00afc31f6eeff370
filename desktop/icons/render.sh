#!/usr/bin/env bash
# Renders the PNG icons from the scalable one with rsvg-convert (Debian's
# librsvg2-bin). The PNG files are committed; this script only remakes them.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" ru.kelta.Milman.svg -o "$size.png"
done
