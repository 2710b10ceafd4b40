vt_teste(testes_sessao
  SOURCES sessao/test_esquemas.cpp sessao/test_motor.cpp
  LIBS vt_sessao)
