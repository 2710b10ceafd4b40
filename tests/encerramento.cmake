vt_teste(testes_encerramento
  SOURCES encerramento/test_csv_sessao.cpp encerramento/test_nomes_participante.cpp
  LIBS vt_encerramento)
