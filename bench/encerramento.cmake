vt_bench(bench_encerramento
  SOURCES encerramento/bench_csv_sessao.cpp
  LIBS vt_encerramento)
