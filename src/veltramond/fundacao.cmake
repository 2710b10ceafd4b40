# Foundation: folders, settings, atomic files, log, translation and colours
# (vt_fundacao, no widgets) and the shared widgets (vt_fundacao_ui).

add_library(vt_fundacao STATIC
  ${VT_SRC}/_base.cpp
  ${VT_SRC}/log_arquivo.cpp
  ${VT_SRC}/dados/io_atomico.cpp
  ${VT_SRC}/dados/config_store.cpp
  ${VT_SRC}/telas/i18n.cpp
  ${VT_SRC}/telas/cores.cpp
)
target_include_directories(vt_fundacao PUBLIC ${VT_SRC})
target_link_libraries(vt_fundacao PUBLIC vt_comum Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_fundacao)
