#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/check-layers: the sources keep to the layers' order; and in a tree
# of the test's own, each include that runs sideways or upward is refused
# with its file and line, while those that run downward and the programs'
# entry points pass.
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
check="$HERE/../tools/check-layers"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

out="$(python3 "$check" "$HERE/.." 2>&1)" || fail "the sources break the layers' order:
$out"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
put() { mkdir -p "$work/$(dirname "$1")" && printf '%s\n' "${@:2}" >"$work/$1"; }
# name | file | its include | what the report must say
cases=(
  'sideways between functions|cards/card_saving.cpp|#include "printing/printing.hpp"|cards/card_saving.cpp:2: includes printing/printing.hpp, but cards may include only cards, escp, platform, screen'
  'upward from the ui layer|screen/keys.cpp|#include "cards/cards.hpp"|screen/keys.cpp:2: includes cards/cards.hpp, but screen may include only screen, escp, platform'
  'upward from escp|escp/writers.cpp|#include <platform/platform.hpp>|escp/writers.cpp:2: includes platform/platform.hpp'
  'the platform into its front end|platform/keyboard.cpp|#include "platform/sdl/sdl_keyboard.hpp"|platform/keyboard.cpp:2: includes platform/sdl/sdl_keyboard.hpp'
  'sideways between programs|programs/print/main.cpp|#include "programs/serie/serie.hpp"|programs/print/main.cpp:2: includes programs/serie/serie.hpp'
  'the shell from a function|printing/print_menu.cpp|#include "shell/shell.hpp"|printing/print_menu.cpp:2: includes shell/shell.hpp'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file include said <<<"$c"
  rm -rf "${work:?}"/*
  put "$file" "// $name" "$include" '#include <vector>'
  out="$(python3 "$check" "$work" 2>&1)"
  status=$?
  [ "$status" = 1 ] || fail "$name: exit $status, not 1: $out"
  grep -qF -- "$said" <<<"$out" || fail "$name: the report does not say '$said': $out"
done

# What runs downward, within a folder, or is a named exception passes.
rm -rf "${work:?}"/*
put cards/a.cpp '#include "cards/cards.hpp"' '#include "screen/ui.hpp"' '#include "platform/platform.hpp"' '#include "escp/model.hpp"'
put shell/shell.cpp '#include "printing/printing.hpp"' '#include "cards/cards.hpp"'
put shell/main.cpp '#include "platform/sdl/sdl_frontend.hpp"'
put programs/serie/main.cpp '#include "programs/common/options.hpp"' '#include "cards/cards.hpp"'
put tests/x_test.cpp '#include "programs/serie/serie.hpp"' '#include "platform/sdl/sdl_keyboard.hpp"'
put escp/web/writers.cpp '#include "escp/writers.hpp"'
out="$(python3 "$check" "$work" 2>&1)" || fail "includes in order are refused: $out"

[ "$fails" = 0 ] || exit 1
echo PASS
