vt_teste(testes_selecao
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selecao/test_tela_selecao.cpp
  LIBS vt_selecao_ui vt_app
  GUI)
