# Install rules and the Debian packages (cpack -G DEB in the build folder):
#   guidepostd  the information point without windows, its systemd unit,
#               its system user, guidepostd(1), README and licence;
#   guidepost   the program with its windows, desktop entry, icons,
#               AppStream metainfo and guidepost(1).

set(GUIDEPOST_MAINTAINER "Guidepost developers <guidepost@example.org>"
  CACHE STRING "Maintainer named in the Debian packages")

set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(gen ${PROJECT_BINARY_DIR}/packaging)
set(unitdir lib/systemd/system)
set(sysusersdir lib/sysusers.d)
set(metainfo io.github.guidepost.Guidepost.metainfo.xml)

# Debian's hardening of what is installed, in the optimised builds
# (fortified string and memory functions need optimisation; the sanitizer
# build is a Debug build).
set(programs guidepostd)
set(components daemon)
if(GUIDEPOST_WINDOWS)
  list(APPEND programs guidepost)
  list(APPEND components windows)
endif()
foreach(t guidepost_core guidepost_notify ${programs})
  target_compile_definitions(${t} PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endforeach()
if(TARGET guidepost_windows)
  target_compile_definitions(guidepost_windows PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
foreach(t ${programs})
  target_link_options(${t} PRIVATE LINKER:-z,relro,-z,now)
endforeach()

# Generated files: the unit with this build's program path, the manual pages
# and the changelog compressed as Debian wants them, the icon in the theme's
# sizes.
configure_file(${pkg}/guidepostd.service.in ${gen}/guidepostd.service @ONLY)

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed)
foreach(src guidepost.1 guidepostd.1 debian/changelog)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${gen}/${name}.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${pkg}/${src} > ${gen}/${name}.gz
    DEPENDS ${pkg}/${src}
    COMMENT "Compressing ${src}"
    VERBATIM)
  list(APPEND compressed ${gen}/${name}.gz)
endforeach()

# guidepost's files; a build without windows has none of them.
if(GUIDEPOST_WINDOWS)
add_executable(guidepost_iconsizes ${pkg}/iconsizes.cpp)
target_link_libraries(guidepost_iconsizes PRIVATE Qt6::Gui guidepost_build_settings)
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${gen}/icons/${size}x${size}/apps/guidepost.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND guidepost_iconsizes ${PROJECT_SOURCE_DIR}/resources/guidepost.png ${gen}/icons
    guidepost ${icon_sizes}
  DEPENDS guidepost_iconsizes ${PROJECT_SOURCE_DIR}/resources/guidepost.png
  COMMENT "Scaling the icon to the hicolor sizes"
  VERBATIM)
endif()
add_custom_target(guidepost_package_files ALL DEPENDS ${compressed} ${icon_files})

# guidepostd
install(TARGETS guidepostd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT daemon)
install(FILES ${gen}/guidepostd.service DESTINATION ${unitdir} COMPONENT daemon)
install(FILES ${pkg}/guidepost.sysusers DESTINATION ${sysusersdir} RENAME guidepost.conf
  COMPONENT daemon)
install(FILES ${gen}/guidepostd.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT daemon)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${pkg}/debian/copyright ${gen}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/guidepostd COMPONENT daemon)
install(FILES ${pkg}/debian/guidepostd.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME guidepostd COMPONENT daemon)

# guidepost
if(GUIDEPOST_WINDOWS)
install(TARGETS guidepost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT windows)
install(FILES ${pkg}/guidepost.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
  COMPONENT windows)
foreach(size ${icon_sizes})
  install(FILES ${gen}/icons/${size}x${size}/apps/guidepost.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps COMPONENT windows)
endforeach()
install(FILES ${pkg}/${metainfo} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
  COMPONENT windows)
install(FILES ${gen}/guidepost.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT windows)
install(FILES ${pkg}/debian/copyright ${gen}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/guidepost COMPONENT windows)
endif()

# The packages
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME guidepost)
set(CPACK_PACKAGE_VENDOR "Guidepost")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GUIDEPOST_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build (cmake/toolchains) packages for its target; dpkg-shlibdeps
# then needs DEB_HOST_ARCH in its environment (scripts/package.sh sets it).
if(GUIDEPOST_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GUIDEPOST_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GUIDEPOST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "direwolf")

set(CPACK_DEBIAN_DAEMON_PACKAGE_NAME guidepostd)
set(CPACK_DEBIAN_DAEMON_PACKAGE_SECTION hamradio)
# systemd-sysusers makes the user (deb-systemd-invoke and
# deb-systemd-helper, which the maintainer scripts call, come with
# init-system-helpers, which is essential). The history needs Qt's SQLite
# driver, a plugin that no library links, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_DAEMON_PACKAGE_DEPENDS "systemd, libqt6sql6-sqlite")
set(CPACK_DEBIAN_DAEMON_PACKAGE_CONTROL_EXTRA
  ${pkg}/debian/postinst ${pkg}/debian/prerm ${pkg}/debian/postrm)
set(CPACK_DEBIAN_DAEMON_DESCRIPTION "unattended APRS information point, without windows
Guidepost turns an APRS station into an unattended information point:
stations query info objects by APRS message and get their text back, while
the object goes on the air for five minutes. It brings its own station,
which talks to Dire Wolf or a serial TNC over KISS and to APRS-IS.
.
This package holds guidepostd, for a computer beside a radio, with a
hardened systemd service that runs as the system user guidepost in
/var/lib/guidepost. Installing it enables nothing:
systemctl enable --now guidepostd starts the service.")

set(CPACK_DEBIAN_WINDOWS_PACKAGE_NAME guidepost)
set(CPACK_DEBIAN_WINDOWS_PACKAGE_SECTION hamradio)
# Qt's own button texts in the windows' languages.
set(CPACK_DEBIAN_WINDOWS_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# Plugins, which dpkg-shlibdeps cannot see either: the history's SQLite
# driver and Qt's display plugins (xcb, wayland); without these the windows
# cannot open on any display.
set(CPACK_DEBIAN_WINDOWS_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_WINDOWS_DESCRIPTION "APRS information point with its map and windows
Guidepost turns an APRS station into an unattended information point:
stations query info objects by APRS message and get their text back, while
the object goes on the air for five minutes. It brings its own station,
which talks to Dire Wolf or a serial TNC over KISS and to APRS-IS.
.
This package holds guidepost, which shows the objects on a map and edits
them, with the station's setup and traffic windows. The package guidepostd
holds the same information point without windows.")

include(CPack)
