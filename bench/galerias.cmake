vt_bench(bench_galerias
  SOURCES galerias/bench_galerias.cpp galerias/piso_vips.cpp
  LIBS vt_galerias Qt6::Widgets PkgConfig::VIPS)
target_compile_definitions(bench_galerias PRIVATE VT_BIN_DIR="${VT_BIN}")
add_dependencies(bench_galerias vt_idiomas)
