# Every library here comes from a Debian package that scripts/install-deps.sh installs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
# tweeny is header-only and ships no CMake package; the tween library uses its easing curves.
find_path(TWEENY_INCLUDE_DIR tweeny/easing.h REQUIRED)
find_package(Protobuf REQUIRED)

# The Debian Lua 5.1 C modules resolve their Lua symbols from the host, so they link against our LuaJIT.
set(LUA51_MODULE_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
foreach(mod cjson lpeg socket)
  find_library(LUA51_${mod}_LIB NAMES lua5.1-${mod} PATHS ${LUA51_MODULE_DIR} REQUIRED)
endforeach()
find_package(libzip REQUIRED)
# Model files (glTF 2.0, FBX, OBJ) read by `lumbera pack`; the client never links it.
find_package(assimp CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# QR pictures of share links.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
# The desktop window (video, mouse, keyboard text).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Audio output (WAV, Ogg Vorbis and MP3 decoded and mixed).
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
# Drawing: OpenGL ES 3 through EGL (glvnd's dispatch libraries; Mesa provides the driver).
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
# Window tests move and click the real pointer of the X server.
pkg_check_modules(X11 IMPORTED_TARGET x11)
pkg_check_modules(XTST IMPORTED_TARGET xtst)
# WebSocket clients: Boost.Beast over Asio (header-only), TLS through OpenSSL.
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)
# HTTP transfers: libcurl's multi interface (OpenSSL flavour).
find_package(CURL REQUIRED)
# The loopback HTTP server of the HTTP client's tests.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
