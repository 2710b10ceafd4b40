# Every library comes from Debian packages (scripts/instalar-dependencias.sh).
# Without the screens (cmake/Telas.cmake), the core's Qt modules alone.
if(VT_TELAS)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg SvgWidgets PrintSupport Concurrent)
  find_package(QCustomPlotQt6 REQUIRED)
else()
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui)
endif()
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(libzip REQUIRED)
find_package(pugixml REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips-cpp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(VMIME REQUIRED IMPORTED_TARGET vmime)
# GLib only: libgobject comes with libvips, which is opened on first use
# (base/vips_adiado.cpp); its headers come with libvips' own.
pkg_check_modules(VT_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# Where the toolkit draws text through fontconfig, the program reads its
# configuration ahead (telas/janela); elsewhere nothing is read ahead.
pkg_check_modules(VT_FONTCONFIG QUIET IMPORTED_TARGET fontconfig)
