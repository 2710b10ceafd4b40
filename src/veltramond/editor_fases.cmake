# The phase widgets of the experiment editor: the phase form with its
# parameter fields and target section, the 3×3 stimulus grid, and the phase
# list panel. They reach the editor screen only through EditorFases.
add_library(vt_editor_fases STATIC
  ${VT_SRC}/telas/editor/fase_frame_editor.h
  ${VT_SRC}/telas/editor/fase_frame_widgets.h
  ${VT_SRC}/telas/editor/fase_frame_widgets.cpp
  ${VT_SRC}/telas/editor/fase_frame.h
  ${VT_SRC}/telas/editor/fase_frame.cpp
  ${VT_SRC}/telas/editor/fase_frame_params.cpp
  ${VT_SRC}/telas/editor/fase_frame_alvo.cpp
  ${VT_SRC}/telas/editor/mini_grade.h
  ${VT_SRC}/telas/editor/mini_grade.cpp
  ${VT_SRC}/telas/editor/lista_fases.h
  ${VT_SRC}/telas/editor/lista_fases.cpp
)
target_include_directories(vt_editor_fases PUBLIC ${VT_SRC})
target_link_libraries(vt_editor_fases PUBLIC
  vt_comum vt_fundacao vt_fundacao_ui vt_editor_base vt_fases Qt6::Widgets nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_editor_fases)
