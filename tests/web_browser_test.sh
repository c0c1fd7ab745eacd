#!/bin/bash
# The web page in headless chromium (tests/support/web_browser.py). Usage:
# web_browser_test.sh ZIMBELO [BUILD_WEB]; BUILD_WEB defaults to build-web of
# the source tree. Skips (77) without chromium or the web build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
web="${2:-$here/../build-web}"
chromium="$(command -v chromium || true)"
if [ -z "$chromium" ] || [ ! -f "$web/zimbelo.html" ]; then
  echo "SKIP: chromium or $web/zimbelo.html is missing (build the web version first)"
  exit 77
fi
exec python3 "$here/support/web_browser.py" "$1" "$web" "$chromium"
