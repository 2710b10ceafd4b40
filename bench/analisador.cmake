# Analyzer: reading one-hour sessions, the nine analyses (one and 1,000 averaged) and each chart kind at 1200x800.
vt_bench(bench_analisador
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/analisador/bench_analisador.cpp
  LIBS va_graficos)
