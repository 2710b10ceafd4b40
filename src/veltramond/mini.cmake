# The Mini: its client (requests to the Mini site and the backend, messages),
# the widget-free logic of its screen, and the screen itself.
add_library(vt_mini STATIC
  ${VT_SRC}/mini/cliente.cpp
  ${VT_SRC}/mini/nucleo.cpp
  ${VT_SRC}/mini/acoes.cpp
)
target_include_directories(vt_mini PUBLIC ${VT_SRC})
target_link_libraries(vt_mini PUBLIC
  vt_comum vt_fundacao vt_instituicao vt_experimentos Qt6::Core nlohmann_json::nlohmann_json CURL::libcurl libzip::zip
  Threads::Threads)
list(APPEND VT_BIBLIOTECAS vt_mini)

add_library(vt_mini_ui STATIC
  ${VT_SRC}/telas/mini/tela_mini.cpp
  ${VT_SRC}/telas/mini/tela_mini_cartao.cpp
  ${VT_SRC}/telas/mini/tela_mini_form.cpp
  ${VT_SRC}/telas/mini/tela_mini_editor.cpp
  ${VT_SRC}/telas/mini/tela_mini_abas.cpp
)
target_include_directories(vt_mini_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_mini_ui PUBLIC vt_comum vt_mini vt_fundacao_ui vt_instituicao vt_resultados vt_app Qt6::Widgets)
set_target_properties(vt_mini_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_mini_ui)
