#!/usr/bin/env bash
# Builds the web package and serves its demo page on 127.0.0.1 until interrupted.
#   scripts/web-demo.sh [PORT]   (default 8016; 0 picks a free port)
# Open the printed URL in a browser: the camera needs a secure context, which 127.0.0.1 is.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "web-demo: building the web package (the first build takes a minute or so) ..." >&2
package=$(scripts/web-build.sh)
port=${1:-8016}
node web/serve.mjs "$package" "$port" | sed -u 's|/$|/demo/|; s|^|web-demo: open |'
