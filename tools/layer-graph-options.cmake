# SPDX-License-Identifier: GPL-3.0-or-later
# What tools/layer-graph.sh draws: the designer's layer libraries, the
# window front end and the program, without system libraries, programs,
# generators, tests, benchmarks and fuzz targets.
set(GRAPHVIZ_GRAPH_NAME "zimbelo layers")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "zimbelo_tests;zimbelo_sdl_tests;zimbelo_bench;make_.*;fuzz_.*;zimbelo-.*;zimbelo_content;zimbelo_frames;.*replay.*;.*seeds.*;fd_probe")
