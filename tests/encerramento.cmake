vt_teste(testes_encerramento
  SOURCES encerramento/test_csv_sessao.cpp
  LIBS vt_encerramento)
