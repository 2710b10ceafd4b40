# Application shell: the start-up core (guard, crash recorder, task list,
# example import, sizes) and, offscreen, the main window and start screens.
vt_teste(teste_app
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_instancia_unica.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_crash.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_arranque.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_exemplos.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_medidas.cpp
  LIBS vt_app)

vt_teste(teste_app_telas
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_janela.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_telas_inicio.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/test_capturas.cpp
  LIBS vt_app
  GUI)

# Screenshots of the staff screens and their dialogs, taken by hand on a
# virtual display (the test is disabled in normal runs).
vt_teste(teste_capturas_staff
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/test_capturas_staff.cpp
  LIBS ${VT_BIBLIOTECAS} vt_mini_falso
  GUI)
