vt_teste(testes_encerramento
  SOURCES encerramento/test_csv_sessao.cpp encerramento/test_nomes_participante.cpp
  LIBS vt_encerramento)
vt_teste(testes_encerramento_telas
  SOURCES encerramento/test_encerrar.cpp
  LIBS vt_encerramento_ui vt_sessao_ui Qt6::Test
  GUI)
