vt_teste(testes_identificacao
  SOURCES identificacao/test_tela_identificacao.cpp
  LIBS vt_identificacao_ui Qt6::Test
  GUI)
