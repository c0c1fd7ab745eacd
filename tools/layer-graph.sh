#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws docs/layers.png from the build's own target graph (cmake --graphviz):
# every layer library and the libraries it links. Needs graphviz (dot).
# Usage: tools/layer-graph.sh [BUILD_DIR]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
cp "$src/tools/layer-graph-options.cmake" "$build/CMakeGraphVizOptions.cmake"
mkdir -p "$build/graph"
cmake --graphviz="$build/graph/layers.dot" "$build" >/dev/null
# Without CMake's legend; top to bottom as the layers stand.
sed -i '/^subgraph clusterLegend {/,/^}/d' "$build/graph/layers.dot"
dot -Tpng -Gdpi=96 "$build/graph/layers.dot" -o "$src/docs/layers.png"
echo "docs/layers.png drawn from $build/graph/layers.dot"
