# Cross build for 64-bit ARM Linux with Debian's cross tool chain (g++-aarch64-linux-gnu)
# and the arm64 libraries of Debian's multiarch:
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Programs built this way run on x86-64 under qemu-aarch64 (CMAKE_CROSSCOMPILING_EMULATOR,
# so CTest starts the tests through it).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VORL_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VORL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VORL_CROSS_TRIPLE}-g++)

# Multiarch keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu beside the host's, and
# the headers in /usr/include: search the host tree, but take only target libraries.
set(CMAKE_LIBRARY_ARCHITECTURE ${VORL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${VORL_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(VORL_QEMU_AARCH64 qemu-aarch64)
if(VORL_QEMU_AARCH64)
    # Multiarch puts the arm64 loader and libraries where the emulator looks by default.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VORL_QEMU_AARCH64})
endif()
