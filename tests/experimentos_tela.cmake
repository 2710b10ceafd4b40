vt_teste(testes_experimentos_tela_modelo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/experimentos_tela/test_modelo.cpp
  LIBS vt_experimentos_tela_modelo)
