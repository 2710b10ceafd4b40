# Experiment store: listing, saving and archive import/export on a large store.
vt_bench(bench_experimentos
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/bench_gerenciador.cpp
  LIBS vt_experimentos)
