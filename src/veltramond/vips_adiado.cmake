# libvips opened on first use instead of by the dynamic loader at start-up
# (vips_adiado.cpp says why): the libraries that decode pictures take its
# headers from here and link this instead of libvips.
pkg_check_modules(VT_GOBJECT REQUIRED IMPORTED_TARGET gobject-2.0)
add_library(vt_vips_adiado STATIC ${VT_SRC}/vips_adiado.cpp)
target_include_directories(vt_vips_adiado SYSTEM PUBLIC $<TARGET_PROPERTY:PkgConfig::VIPS,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(vt_vips_adiado PUBLIC $<TARGET_PROPERTY:PkgConfig::VIPS,INTERFACE_COMPILE_OPTIONS>)
target_link_libraries(vt_vips_adiado PUBLIC vt_comum PkgConfig::VT_GOBJECT ${CMAKE_DL_LIBS})
