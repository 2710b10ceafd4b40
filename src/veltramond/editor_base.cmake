# What the editor screen, the phase widgets and the galleries share: managed
# folders, file kinds, the thumbnail and placeholder caches.
add_library(vt_editor_base STATIC
  ${VT_SRC}/telas/editor/modulo.cpp
  ${VT_SRC}/telas/editor/thumb_vips.cpp
  ${VT_SRC}/telas/editor/prioridade_thread_linux.cpp
)
target_include_directories(vt_editor_base PUBLIC ${VT_SRC})
target_link_libraries(vt_editor_base PUBLIC vt_comum vt_fundacao vt_experimentos Qt6::Gui PRIVATE vt_vips_adiado)
list(APPEND VT_BIBLIOTECAS vt_editor_base)
