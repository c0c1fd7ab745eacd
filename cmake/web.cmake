# SPDX-License-Identifier: GPL-3.0-or-later
# The web build with emscripten. Everything the designer does is the same
# code as on the desktop; the platform layer takes the web build's own files
# where the desktop ones reach what a browser has not: zlib and libpng (the
# sheets' and the page's pictures are deflated by a deflate of our own in
# escp/web/), the print system and the printer drivers (platform/web/). Two
# programs come out of it:
#   zimbelo-node.js  headless runs under node on the real file system, for
#                    comparing with the desktop program
#   zimbelo.html     the designer on a canvas in the browser (platform/web/page/)
# The text font tables, the key table and the starter disk are made by the desktop build's
# generators; ZIMBELO_HOST_BUILD names that build folder.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "ZIMBELO_WEB needs emscripten: emcmake cmake -S . -B build-web -DZIMBELO_WEB=ON")
endif()
set(ZIMBELO_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "The desktop build folder whose text font tables, starter disk and icon the web build takes")
set(WEB_TEXT_FONT ${ZIMBELO_HOST_BUILD}/generated/text_font.cpp)
set(WEB_NARROW_FONT ${ZIMBELO_HOST_BUILD}/generated/narrow_font.cpp)
set(WEB_CATALOGUE ${ZIMBELO_HOST_BUILD}/generated/catalogue.cpp)
set(WEB_STARTER ${ZIMBELO_HOST_BUILD}/starter)
set(WEB_ICON ${ZIMBELO_HOST_BUILD}/icons/hicolor/256x256/apps/zimbelo.png)
set(WEB_ICON_SVG ${ZIMBELO_HOST_BUILD}/icons/hicolor/scalable/apps/zimbelo.svg)
set(WEB_PAGE_KEYS ${ZIMBELO_HOST_BUILD}/generated/pc_keys.js)
if(NOT EXISTS ${WEB_TEXT_FONT} OR NOT EXISTS ${WEB_NARROW_FONT} OR NOT EXISTS ${WEB_CATALOGUE} OR NOT EXISTS ${WEB_STARTER}/MANIFEST
   OR NOT EXISTS ${WEB_ICON} OR NOT EXISTS ${WEB_PAGE_KEYS})
  message(FATAL_ERROR "${ZIMBELO_HOST_BUILD} has no text font table, key table, starter disk or icon: build the desktop "
                      "version first (cmake -S . -B build && cmake --build build -j8) or set ZIMBELO_HOST_BUILD")
endif()

# The designer throws to end a run.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

set(WEB_ONLY_HOST "/platform/(printer_lines|printer_cups|printer_sheets_queue|host_system|host_text|page_png|key_script_file)\\.cpp$")
zimbelo_layer(escp DIRS escp escp/web SOURCES ${WEB_TEXT_FONT} EXCLUDE "/escp/deflate\\.cpp$")
target_compile_options(escp PRIVATE -include ${CMAKE_SOURCE_DIR}/screen/forbidden.hpp)
zimbelo_layer(platform DIRS platform platform/web LINKS escp EXCLUDE ${WEB_ONLY_HOST})
target_compile_definitions(platform PRIVATE ZIMBELO_HOST_ACCESS)
zimbelo_layer(ui DIRS screen SOURCES ${WEB_CATALOGUE} LINKS platform)
foreach(function config pictures lettering printing)
  zimbelo_layer(${function} DIRS ${function} LINKS ui)
endforeach()
# Address books and series belong to zimbelo-serie, a program of the desktop.
zimbelo_layer(cards DIRS cards SOURCES ${WEB_NARROW_FONT} LINKS ui
              EXCLUDE "/cards/(address_book|csv_rows|series)\\.cpp$")
zimbelo_layer(shell DIRS shell LINKS config pictures lettering cards printing)

# The starter disk beside the node program (it looks there).
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/starter/MANIFEST
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/starter
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${WEB_STARTER} ${CMAKE_BINARY_DIR}/starter
  DEPENDS ${WEB_STARTER}/MANIFEST
  COMMENT "Copying the starter disk")
add_custom_target(web_starter ALL DEPENDS ${CMAKE_BINARY_DIR}/starter/MANIFEST)

# The optimiser of this emscripten finds acorn only there.
set(WEB_LINK_LAUNCH "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
set(WEB_FS_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/file_sync.js)

function(zimbelo_web_program name frontend_dir)
  file(GLOB frontend CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${frontend_dir}/*.cpp)
  add_executable(${name} shell/web_main.cpp ${frontend})
  target_link_libraries(${name} PRIVATE shell)
  target_compile_definitions(${name} PRIVATE ZIMBELO_VERSION="${PROJECT_VERSION}" ZIMBELO_HOST_ACCESS)
  target_link_options(${name} PRIVATE --js-library ${WEB_FS_LIBRARY} ${ARGN})
  set_property(TARGET ${name} PROPERTY RULE_LAUNCH_LINK "${WEB_LINK_LAUNCH}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${WEB_FS_LIBRARY})
  add_dependencies(${name} web_starter)
endfunction()

zimbelo_web_program(zimbelo-node platform/web/node -sENVIRONMENT=node -sSINGLE_FILE=1 -sNODERAWFS=1 -sEXIT_RUNTIME=1)

# The page: the designer waits for keys and pauses without holding up the
# browser (ASYNCIFY); the workspace is kept in IndexedDB. (This emscripten's
# HTML minifier fails: the page is left as written.)
# The page's script takes the PC's key codes from the desktop build's table
# (tools/make_page_keys.cpp), put in where the page names it.
set(WEB_SHELL ${CMAKE_BINARY_DIR}/shell.html)
add_custom_command(
  OUTPUT ${WEB_SHELL}
  COMMAND ${CMAKE_COMMAND} -DSHELL=${CMAKE_SOURCE_DIR}/platform/web/page/shell.html -DKEYS=${WEB_PAGE_KEYS}
          -DOUT=${WEB_SHELL} -P ${CMAKE_SOURCE_DIR}/cmake/web_shell.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/shell.html ${WEB_PAGE_KEYS} ${CMAKE_SOURCE_DIR}/cmake/web_shell.cmake
  COMMENT "Writing the page with its key table")
add_custom_target(web_shell DEPENDS ${WEB_SHELL})
zimbelo_web_program(zimbelo platform/web/page -sENVIRONMENT=web -sASYNCIFY -sMINIFY_HTML=0 -lidbfs.js -sFORCE_FILESYSTEM=1
                    "SHELL:-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"addRunDependency\",\"removeRunDependency\",\"UTF8ToString\",\"stringToUTF8\",\"lengthBytesUTF8\"]"
                    --shell-file ${WEB_SHELL} "SHELL:--preload-file ${CMAKE_BINARY_DIR}/starter@/starter")
set_target_properties(zimbelo PROPERTIES SUFFIX ".html")
add_dependencies(zimbelo web_shell)
# zimbelo-convert's picture and font import for uploaded images and fonts
# (programs/web/; the fonts drawn by the browser).
target_sources(zimbelo PRIVATE ${CMAKE_SOURCE_DIR}/programs/web/picture_import.cpp
               ${CMAKE_SOURCE_DIR}/programs/web/font_import.cpp
               ${CMAKE_SOURCE_DIR}/programs/common/bitmap.cpp ${CMAKE_SOURCE_DIR}/programs/common/formats.cpp
               ${CMAKE_SOURCE_DIR}/programs/common/files.cpp ${CMAKE_SOURCE_DIR}/programs/common/font_cells.cpp
               ${CMAKE_SOURCE_DIR}/programs/common/compose.cpp ${CMAKE_SOURCE_DIR}/programs/common/cp437.cpp)
target_compile_definitions(zimbelo PRIVATE ZIMBELO_HOST_ACCESS)
target_link_options(zimbelo PRIVATE "SHELL:-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\"]")
set_property(TARGET zimbelo APPEND PROPERTY LINK_DEPENDS ${WEB_SHELL})

# What makes the page an app that opens without a network: the manifest and
# the icon beside the page, and a service worker whose version is made of
# the hashes of every file it keeps (written after each link of the page).
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/platform/web/page)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/zimbelo.webmanifest ${CMAKE_BINARY_DIR}/zimbelo.png ${CMAKE_BINARY_DIR}/zimbelo.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/zimbelo.webmanifest ${CMAKE_BINARY_DIR}/zimbelo.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ICON} ${CMAKE_BINARY_DIR}/zimbelo.png
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ICON_SVG} ${CMAKE_BINARY_DIR}/zimbelo.svg
  DEPENDS ${WEB_PAGE_DIR}/zimbelo.webmanifest ${WEB_ICON} ${WEB_ICON_SVG}
  COMMENT "Copying the web app manifest and the icon")
add_custom_target(web_app ALL DEPENDS ${CMAKE_BINARY_DIR}/zimbelo.webmanifest)
add_dependencies(zimbelo web_app)
set_property(TARGET zimbelo APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/service_worker.js.in)
add_custom_command(TARGET zimbelo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_BINARY_DIR} -DTEMPLATE=${WEB_PAGE_DIR}/service_worker.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/web_offline.cmake
  COMMENT "Writing the service worker")
