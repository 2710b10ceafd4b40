# The Settings screen: its frame and every card, the shared password form,
# the option selector and the one-time cloud-data notice. The widget-free
# decisions (nucleo) live in their own library, which tests link alone.
add_library(vt_configuracoes_nucleo STATIC
  ${VT_SRC}/telas/configuracoes/nucleo.cpp
  # Putting a downloaded update in place: the installer or the image swap.
  $<IF:$<BOOL:${WIN32}>,${VT_SRC}/telas/configuracoes/atualizar_programa_win.cpp,${VT_SRC}/telas/configuracoes/atualizar_programa_linux.cpp>)
target_include_directories(vt_configuracoes_nucleo PUBLIC ${VT_SRC})
target_link_libraries(vt_configuracoes_nucleo PUBLIC vt_comum vt_fundacao vt_atualizacao vt_resultados vt_login vt_analytics)
list(APPEND VT_BIBLIOTECAS vt_configuracoes_nucleo)

add_library(vt_tecnico_ui STATIC
  ${VT_SRC}/telas/configuracoes/tela_tecnico.cpp
  ${VT_SRC}/telas/configuracoes/tela_tecnico_update.cpp
  ${VT_SRC}/telas/configuracoes/tela_tecnico_update_auto.cpp
  ${VT_SRC}/telas/configuracoes/tela_tecnico_governanca.cpp
  ${VT_SRC}/telas/configuracoes/tela_tecnico_senhas.cpp
  ${VT_SRC}/telas/configuracoes/tela_tecnico_seguranca.cpp
  ${VT_SRC}/telas/configuracoes/form_senha.cpp
  ${VT_SRC}/telas/configuracoes/seletor_opcoes.cpp
  ${VT_SRC}/telas/configuracoes/aviso_sync.cpp)
target_include_directories(vt_tecnico_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_tecnico_ui PUBLIC vt_comum vt_fundacao vt_fundacao_ui vt_resultados vt_app
  vt_configuracoes_nucleo vt_atualizacao Qt6::Widgets)
set_target_properties(vt_tecnico_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_tecnico_ui)

# The splash's automatic update lives beside the splash, in the application
# library, which is declared after every subsystem: added once it exists.
cmake_language(DEFER CALL target_sources vt_app PRIVATE ${VT_SRC}/telas/splash_atualizacao.cpp)
cmake_language(DEFER CALL target_link_libraries vt_app PUBLIC vt_configuracoes_nucleo)
