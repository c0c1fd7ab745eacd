# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cmake --build build --target package makes
# zimbelo_VERSION_ARCH.deb of everything installed, for /usr, its runtime
# libraries found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zimbelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "ZIMBELO developers <zimbelo@zimbelo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "postcard designer for pixel art and dot-matrix printing")
get_property(programs GLOBAL PROPERTY ZIMBELO_PROGRAMS)
list(TRANSFORM programs PREPEND " * ")
list(JOIN programs "\n" program_list)
set(CPACK_PACKAGE_DESCRIPTION
    "ZIMBELO composes one monochrome card on a 720 x 348 page, exact to the pixel:
pictures, lettering in bitmap fonts, frames and stored cards with addresses.
It prints on 9-pin and 24-pin ESC/P dot-matrix printers exact to the printer
byte, and on any other printer through CUPS at the true size of the
dot-matrix print. The dialogue is German and runs from the function keys.
.
The package holds the designer, its starter disk of fonts, pictures, frames
and sample cards, and the programs beside it:
${program_list}
Each program has its manual page; the designer has a desktop entry.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zimbelo.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Directories the package shares with others (/usr/share/icons/hicolor/...)
# stay; only its own files go on removal.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
