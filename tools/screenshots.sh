#!/usr/bin/env bash
# Makes the README's pictures from the built screenshot tool, each from its
# own key script: `tools/screenshots.sh` rewrites docs/screenshots,
# `tools/screenshots.sh DIR` writes them to DIR instead.
set -euo pipefail
cd "$(dirname "$0")/.."
shot=${SCREENSHOT:-build/bin/screenshot}
out=${1:-docs/screenshots}
mkdir -p "$out"

right='\x00\x4d' down='\x00\x50' pgdn='\x00\x51' enter='\r'
answers='The Rusty Anchor\r555-301-4417\rWWIV 4.21\rUSR Courier HST\r14400\rBarnacle\r'
answers_rest='Jo Smith\r555-301-0001\rHarbour City\r120 MB\rFidoNet\rNo thanks\rOnly in fiction\rRead the manuals\rAgainst it\r'

"$shot" --shown reader '' "$out/title.png"
"$shot" --shown reader "$right$enter$down$down" "$out/dropdown.png"
# "On the Block", one page down.
"$shot" --shown reader "$right$enter$down$down$down$down$enter$pgdn" "$out/viewer.png"
# Six answers given, the seventh asked.
"$shot" --shown applyform "$answers" "$out/form.png"
# All fifteen, the prompt's sweep 2.4 s in.
"$shot" --at 2400 applyform "$answers$answers_rest{wait:20000}" "$out/form-prompt.png"
