# Editor module: managed folders, file kinds, thumbnail and placeholder caches.
vt_teste(testes_editor
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/test_modulo.cpp
  LIBS vt_editor_base Qt6::Widgets
  GUI)
