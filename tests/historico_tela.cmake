vt_teste(testes_historico_nucleo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/historico_tela/test_nucleo.cpp
  LIBS vt_historico_nucleo)
