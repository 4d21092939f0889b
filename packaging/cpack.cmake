# The Debian package of the desktop client (`make package`): whatever
# `cmake --install` puts under /usr. Runtime dependencies come from
# dpkg-shlibdeps over the installed executable.
include(GNUInstallDirs)

set(ORVANE_PACKAGE_MAINTAINER "Orvane Client maintainers <maintainers@orvane.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

# Debian asks every package for a copyright file and a changelog.
set(orvane_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/orvane-client")
string(TIMESTAMP orvane_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in"
               "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
file(ARCHIVE_CREATE OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
     PATHS "${CMAKE_BINARY_DIR}/packaging/changelog" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9 MTIME 0)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${orvane_doc_dir}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-client)
set(CPACK_PACKAGE_VERSION "${ORVANE_CLIENT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "${ORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of an AI agent platform")
set(CPACK_PACKAGE_DESCRIPTION
    "The platform's console in a native window (GTK 4 and WebKitGTK): sign in to\nyour server, start and follow agent sessions and manage skills, tools,\nconnections and approvals.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Skill and agent icons are emoji; without a colour emoji font they draw as empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
include(CPack)
