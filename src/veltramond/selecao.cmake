# The experiment selection screen and its items.
add_library(vt_selecao_ui STATIC
  ${VT_SRC}/telas/tela_selecao.cpp)
target_include_directories(vt_selecao_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_selecao_ui PUBLIC vt_comum vt_encerramento vt_fundacao_ui vt_experimentos vt_resultados vt_app Qt6::Widgets)
set_target_properties(vt_selecao_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_selecao_ui)
