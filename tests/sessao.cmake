find_package(Qt6 REQUIRED COMPONENTS Test)
vt_teste(testes_sessao
  SOURCES sessao/test_esquemas.cpp sessao/test_motor.cpp sessao/test_tempo.cpp sessao/test_figura.cpp
  LIBS vt_sessao)
vt_teste(testes_sessao_telas
  SOURCES sessao/test_telas.cpp
  LIBS vt_sessao_ui Qt6::Test
  GUI)
