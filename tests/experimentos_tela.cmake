vt_teste(testes_experimentos_tela_modelo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/experimentos_tela/test_modelo.cpp
  LIBS vt_experimentos_tela_modelo)

vt_teste(testes_experimentos_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/experimentos_tela/test_tela_experimentos.cpp
  LIBS vt_experimentos_tela_ui vt_app
  GUI)
