# Raspberry Pi OS and Debian arm64 (Pi 3, 4, 5).
set(GUIDEPOST_TRIPLET aarch64-linux-gnu)
set(GUIDEPOST_CPU aarch64)
set(GUIDEPOST_QEMU qemu-aarch64-static)
set(GUIDEPOST_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
