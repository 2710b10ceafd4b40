vt_bench(bench_galerias
  SOURCES galerias/bench_galerias.cpp galerias/piso_vips.cpp
  LIBS vt_galerias Qt6::Widgets PkgConfig::VIPS)
