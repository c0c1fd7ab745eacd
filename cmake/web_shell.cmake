# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the page with the key table put in for its one marker line.
#   cmake -DSHELL=.../shell.html -DKEYS=.../pc_keys.js -DOUT=build-web/shell.html -P web_shell.cmake
file(READ ${SHELL} page)
file(READ ${KEYS} keys)
set(marker "// @PC_KEYS@\n")
string(FIND "${page}" "${marker}" at)
if(at LESS 0)
  message(FATAL_ERROR "${SHELL} has no line '// @PC_KEYS@' for the key table")
endif()
string(REPLACE "${marker}" "${keys}" page "${page}")
file(WRITE ${OUT}.new "${page}")
file(RENAME ${OUT}.new ${OUT})
