# Cross-compiling on Debian with multiarch: the cross compilers of
# crossbuild-essential-<arch>, the target's libraries and CMake packages
# from their :<arch> -dev packages, and Qt's build tools (moc, rcc) from the
# machine's own Qt. Programs that run during the build or the tests run
# under qemu-user. Included by the toolchain file of each architecture,
# which sets GUIDEPOST_TRIPLET, GUIDEPOST_CPU and GUIDEPOST_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GUIDEPOST_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${GUIDEPOST_TRIPLET})

set(CMAKE_C_COMPILER ${GUIDEPOST_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GUIDEPOST_TRIPLET}-g++)

# The target's files live in the machine's own tree, under the target's
# library folder (/usr/lib/<triplet>); programs are the machine's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH /usr/lib/${GUIDEPOST_TRIPLET}/cmake)

# pkg-config reads the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${GUIDEPOST_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# Qt's host tools (moc, rcc, uic) of the build machine.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

find_program(GUIDEPOST_QEMU_PATH ${GUIDEPOST_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GUIDEPOST_QEMU_PATH})
