#!/bin/bash
# The web page in headless chromium (tests/support/web_browser.py). Usage:
# web_browser_test.sh ZIMBELO BUILD_WEB (or $ZIMBELO_WEB_DIR). Skips (77)
# without chromium or without a web build given, as ctest runs it; .ci/run
# builds the web version afresh and runs it with build-web.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
web="${2:-${ZIMBELO_WEB_DIR:-}}"
chromium="$(command -v chromium || true)"
if [ -z "$chromium" ] || [ -z "$web" ] || [ ! -f "$web/zimbelo.html" ]; then
  echo "SKIP: chromium or the web build's zimbelo.html is missing (see .ci/run)"
  exit 77
fi
exec python3 "$here/support/web_browser.py" "$1" "$web" "$chromium"
