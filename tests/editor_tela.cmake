# The experiment editor screen: its widget-free model, the save that never
# duplicates or orphans a record, and the screen itself offscreen.
vt_teste(testes_editor_tela_modelo
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_modelo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_gravacao_repetida.cpp
  LIBS vt_editor_tela_modelo vt_fases)

vt_teste(testes_editor_tela
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_tela_editor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_ida_e_volta.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_mensagens.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_marcas.cpp
  LIBS vt_editor_tela vt_app
  GUI)

# A staff member's walk through the built program on its own Xvfb, with
# real X input (xdotool) and screenshots, and a student's session of what
# was made. Skipped where those are absent.
vt_teste(teste_editor_x
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/test_editor_x.cpp
  LIBS vt_fundacao vt_experimentos vt_experimentos_tela_modelo vt_instituicao vt_teste_x)
add_dependencies(teste_editor_x Veltramond)
