# The security card: its decisions against the stand-in backend, and the
# key ceremony driven through the card's own widgets.
vt_teste(testes_seguranca
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/seguranca_tela/test_cerimonia.cpp
  LIBS vt_seguranca vt_backend_falso)

vt_teste(testes_seguranca_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/seguranca_tela/test_card_seguranca.cpp
  LIBS vt_seguranca_ui vt_app vt_backend_falso
  GUI)
