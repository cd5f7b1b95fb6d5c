# Every library comes from a Debian package installed by scripts/install-deps.sh; nothing is
# downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
# Debian builds cpp-httplib as a library; its pkg-config flags pick the ABI it was compiled with.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
find_package(OpenSSL REQUIRED)
# Boost.Beast (over Asio) serves the match-making service's HTTP; header-only.
find_package(Boost 1.74 REQUIRED)

# Recast/Detour ships CMake configs on Debian; fall back to plain library names.
find_package(recastnavigation QUIET)
if(NOT recastnavigation_FOUND)
  add_library(recast_all INTERFACE)
  target_link_libraries(recast_all INTERFACE DetourCrowd Detour DetourTileCache Recast)
  target_include_directories(recast_all INTERFACE /usr/include/recastnavigation)
  add_library(RecastNavigation::All ALIAS recast_all)
endif()

# stb reads and writes PNG files (terrain height maps, screenshots).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET GLOBAL stb)

if(NORVO_CLIENT)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  find_package(OpenGL REQUIRED)
endif()
