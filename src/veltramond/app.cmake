# Application shell: the main window, start-up, navigation, splash, profile
# screen and their dialogs (vt_app), plus the program entry (main.cpp, built
# by the CMakeLists beside this file).

# Usage events: queued here by every area that reports one.
add_library(vt_analytics STATIC
  ${VT_SRC}/analytics/fila.cpp
  ${VT_SRC}/analytics/coletor.cpp
  ${VT_SRC}/analytics/enviador.cpp
  ${VT_SRC}/analytics/institucional.cpp
  ${VT_SRC}/analytics/log_update.cpp
  ${VT_SRC}/analytics/anonimizar.cpp
)
target_include_directories(vt_analytics PUBLIC ${VT_SRC})
target_link_libraries(vt_analytics PUBLIC vt_comum vt_fundacao vt_instituicao vt_resultados Qt6::Core
  nlohmann_json::nlohmann_json Threads::Threads)
list(APPEND VT_BIBLIOTECAS vt_analytics)

add_library(vt_app STATIC
  ${VT_SRC}/veltramond_app.cpp
  ${VT_SRC}/arranque.cpp
  ${VT_SRC}/arranque_app.cpp
  ${VT_SRC}/arranque_dialogos.cpp
  ${VT_SRC}/arranque_exemplos.cpp
  ${VT_SRC}/arranque_exemplos_loja.cpp
  ${VT_SRC}/arranque_fontes.cpp
  ${VT_SRC}/arranque_servicos.cpp
  ${VT_SRC}/crash.cpp
  ${VT_SRC}/crash_qt.cpp
  ${VT_SRC}/instancia_unica.cpp
  ${VT_SRC}/instancia_unica_linux.cpp
  ${VT_SRC}/telas/splash_estilo.cpp
  ${VT_SRC}/telas/tela_splash.cpp
  ${VT_SRC}/telas/tela_perfil.cpp
  ${VT_SRC}/telas/tela_perfil_dialogos.cpp
  ${VT_SRC}/telas/tela_placeholder.cpp
)
target_include_directories(vt_app PUBLIC ${VT_SRC})
target_link_libraries(vt_app PUBLIC
  vt_comum vt_fundacao vt_analytics Qt6::Widgets nlohmann_json::nlohmann_json libzip::zip OpenSSL::Crypto
  Threads::Threads ${CMAKE_DL_LIBS})

# The shell starts every subsystem's services and builds their screens.
target_link_libraries(vt_app PUBLIC
  vt_fundacao_ui vt_experimentos vt_instituicao vt_resultados vt_sessao vt_sessao_ui vt_encerramento_ui vt_identificacao_ui vt_selecao_ui vt_login_ui vt_historico_ui vt_tecnico_ui vt_experimentos_tela_ui vt_editor_tela vt_atualizacao vt_mini_ui)

if(TARGET vt_recursos_app)
  add_dependencies(vt_app vt_recursos_app)
endif()

list(APPEND VT_BIBLIOTECAS vt_app)
