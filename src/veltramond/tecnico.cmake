# The Settings screen.
add_library(vt_tecnico_ui STATIC
  ${VT_SRC}/telas/tela_tecnico.cpp)
target_include_directories(vt_tecnico_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_tecnico_ui PUBLIC vt_comum vt_fundacao vt_fundacao_ui vt_resultados vt_app Qt6::Widgets)
set_target_properties(vt_tecnico_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_tecnico_ui)
