# The publication side of the Experiments screen: its core against the
# stand-in backend, and the screen itself offscreen against the stand-in
# backend and stand-in services.
vt_teste(testes_publicacao_nucleo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/publicacao_tela/test_nucleo.cpp
  LIBS vt_publicacao_nucleo vt_backend_falso)

vt_teste(testes_publicacao_tela
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/publicacao_tela/test_tela_publicacao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/ambiente_publicador.cpp
  LIBS vt_experimentos_tela_ui vt_app vt_api_falsa vt_backend_falso vt_mini_falso
  GUI)

# A walk by hand on a real X server (skipped unless VT_PASSEIO_PUB is set).
vt_teste(passeio_publicacao_x
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/publicacao_tela/passeio_x.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/ambiente_publicador.cpp
  LIBS ${VT_BIBLIOTECAS} vt_api_falsa vt_backend_falso
  GUI)
