# Results folder, results e-mail, session history, encrypted cloud backup with
# its retry queues, and the institution-wide switches (no widgets).
pkg_check_modules(VMIME REQUIRED IMPORTED_TARGET vmime)

add_library(vt_resultados STATIC
  ${VT_SRC}/dados/json_texto.cpp
  ${VT_SRC}/dados/tempo_iso.cpp
  ${VT_SRC}/dados/arquivo_fila.cpp
  ${VT_SRC}/dados/identidade_maquina.cpp
  ${VT_SRC}/dados/pasta_csv.cpp
  ${VT_SRC}/dados/pasta_csv_linux.cpp
  ${VT_SRC}/dados/historico.cpp
  ${VT_SRC}/dados/upload_sessao.cpp
  ${VT_SRC}/dados/fila_upload.cpp
  ${VT_SRC}/dados/fila_historico.cpp
  ${VT_SRC}/dados/email_csv.cpp
  ${VT_SRC}/dados/email_textos.cpp
  ${VT_SRC}/dados/decisao_institucional.cpp
  ${VT_SRC}/dados/email_institucional.cpp
  ${VT_SRC}/dados/sync_sessao.cpp
  ${VT_SRC}/dados/update_auto.cpp
)
# Shares a local helper's name with email_csv.cpp: compiled on its own.
set_source_files_properties(${VT_SRC}/dados/email_textos.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(vt_resultados PUBLIC ${VT_SRC})
target_link_libraries(vt_resultados
  PUBLIC vt_comum vt_fundacao vt_instituicao Qt6::Core nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::VMIME libzip::zip Threads::Threads)
list(APPEND VT_BIBLIOTECAS vt_resultados)
