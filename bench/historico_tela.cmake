# History screen: the work behind every filter change (filter and cell texts
# of a full fetch) and the export of a full list.
vt_bench(bench_historico_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/historico_tela/bench_historico.cpp
  LIBS vt_historico_nucleo)
