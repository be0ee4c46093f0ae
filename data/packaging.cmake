# The Debian package, made by CPack from the install rules: `cpack -G DEB` in a build folder,
# or scripts/package for the whole road. The package installs under /usr; the desktop's file
# triggers (shared-mime-info, desktop-file-utils, the icon theme) take in the file types, the
# menu entry and the icons, so it needs no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stashfolio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quoll Systems")
set(CPACK_PACKAGE_CONTACT "Quoll Systems <support@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal records kept as cards in one encrypted wallet")
# The long description, in lines that fit the 80 columns of a terminal (dpkg indents them).
set(CPACK_PACKAGE_DESCRIPTION
  "Stashfolio Pro keeps bank accounts, logins, licences, memberships and notes
as cards in a single encrypted wallet file (.stw). Cards are made from 43
built-in forms or from forms of your own; protected categories are enciphered
under the wallet password, and the wallet can lock itself after a while
without use once that is turned on. Includes stashfolio-cli, which reads and
changes wallets from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/stashfolio-pro/")
# The libraries the programs link are found by dpkg-shlibdeps; the resource library is our
# own, in the program's own folder. Qt's display plugins are loaded at run time, so they are
# named here; xdg-utils opens web addresses, mail and the user guide, and a keyring keeps the
# key of the remembered passwords (without one, a key file does). A system dictionary gives
# generated passphrases their words; without one the package's own short list does.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${STASHFOLIO_INSTALL_PRIVATE_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, gnome-keyring | kwalletmanager, wamerican | wordlist")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/without_ldconfig.cmake)
include(CPack)
