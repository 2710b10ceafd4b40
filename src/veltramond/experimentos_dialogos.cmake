# The Experiments screen's dialogs: update notice, password changes, content
# packages and manuals. Their decisions (password checks, the Responsible
# Professor's request, the manual download) live in a library without widgets.
add_library(vt_experimentos_dialogos_nucleo STATIC
  ${VT_SRC}/telas/dialogos/nucleo_dialogos.cpp)
target_include_directories(vt_experimentos_dialogos_nucleo PUBLIC ${VT_SRC})
target_link_libraries(vt_experimentos_dialogos_nucleo PUBLIC vt_comum vt_fundacao vt_experimentos vt_login vt_instituicao
  Qt6::Core nlohmann_json::nlohmann_json Threads::Threads)
list(APPEND VT_BIBLIOTECAS vt_experimentos_dialogos_nucleo)

target_sources(vt_experimentos_tela_ui PRIVATE
  ${VT_SRC}/telas/dialogos/update_pacotes.cpp
  ${VT_SRC}/telas/dialogos/senhas.cpp
  ${VT_SRC}/telas/dialogos/manual.cpp)
target_link_libraries(vt_experimentos_tela_ui PUBLIC vt_experimentos_dialogos_nucleo vt_resultados Threads::Threads)
