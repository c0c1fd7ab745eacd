#!/bin/bash
# The web page in headless chromium (tests/support/web_browser.py). Usage:
# web_browser_test.sh ZIMBELO BUILD_WEB (or $ZIMBELO_WEB_DIR). ctest runs it
# where there is a web build (tests/CMakeLists.txt). Cannot run
# (support/skip.sh) without chromium or without the web build's page.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=support/skip.sh
. "$here/support/skip.sh"
web="${2:-${ZIMBELO_WEB_DIR:-}}"
need_tools chromium python3
chromium="$(command -v chromium)"
[ -n "$web" ] && [ -f "$web/zimbelo.html" ] || cannot_run "the web build's zimbelo.html is missing (${web:-none given})"
exec python3 "$here/support/web_browser.py" "$1" "$web" "$chromium"
