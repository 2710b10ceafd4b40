# The experiment editor screen: its layout, tabs, covers, balloon, phase
# handling, save and pre-test (vt_editor_tela), over a widget-free model
# of its sizes, overview lines and balloon placement (vt_editor_tela_modelo).
add_library(vt_editor_tela_modelo STATIC
  ${VT_SRC}/telas/editor/tela_editor_modelo.cpp)
target_include_directories(vt_editor_tela_modelo PUBLIC ${VT_SRC})
target_link_libraries(vt_editor_tela_modelo PUBLIC vt_comum vt_fases nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_editor_tela_modelo)

add_library(vt_editor_tela STATIC
  ${VT_SRC}/telas/editor/tela_editor.h
  ${VT_SRC}/telas/editor/tela_editor.cpp
  ${VT_SRC}/telas/editor/tela_editor_abas.cpp
  ${VT_SRC}/telas/editor/tela_editor_rc.cpp
  ${VT_SRC}/telas/editor/tela_editor_fases.cpp
  ${VT_SRC}/telas/editor/tela_editor_gravar.cpp
  ${VT_SRC}/telas/editor/tela_editor_ui.cpp)
target_include_directories(vt_editor_tela PUBLIC ${VT_SRC})
target_link_libraries(vt_editor_tela PUBLIC vt_comum vt_editor_tela_modelo vt_editor_base vt_fases vt_fundacao_ui
  vt_fundacao_resumos vt_experimentos vt_editor_fases vt_galerias vt_app Qt6::Widgets)
set_target_properties(vt_editor_tela PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_editor_tela)
