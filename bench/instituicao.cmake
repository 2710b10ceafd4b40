vt_bench(bench_instituicao
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/bench_cripto.cpp
  LIBS vt_instituicao)
