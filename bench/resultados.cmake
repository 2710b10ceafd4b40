# Results: the retry timer's queue check and the e-mail message build.
vt_bench(bench_resultados
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resultados/bench_resultados.cpp
  LIBS vt_resultados)
