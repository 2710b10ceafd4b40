vt_bench(bench_sessao
  SOURCES sessao/bench_sessao.cpp
  LIBS vt_sessao_ui)
