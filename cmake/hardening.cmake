# SPDX-License-Identifier: MIT
# The hardening Debian builds its own packages with (dpkg-buildflags, hardening=+all): stack
# protector and clash protection, fortified libc calls where the optimiser can check them,
# position-independent executables and a read-only, eagerly bound relocation table.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
# _FORTIFY_SOURCE needs optimisation; glibc warns (an error under -Werror) without it.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
