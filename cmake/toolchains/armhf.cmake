# Debian armhf (ARMv7 with hardware floating point: Pi 2 and later with a
# 32-bit system).
set(GUIDEPOST_TRIPLET arm-linux-gnueabihf)
set(GUIDEPOST_CPU armv7l)
set(GUIDEPOST_QEMU qemu-arm-static)
set(GUIDEPOST_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
