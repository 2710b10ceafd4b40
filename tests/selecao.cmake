vt_teste(testes_selecao
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selecao/test_tela_selecao.cpp
  LIBS vt_selecao_ui vt_app
  GUI)

vt_teste(testes_selecao_download
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selecao/test_baixar_csv.cpp
  LIBS vt_selecao_ui vt_app vt_backend_falso vt_relay_falso
  GUI)
