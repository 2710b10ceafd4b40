# Results: results folder, retry queues, history, storage, e-mail, switches.

# Stand-in mail relay (checks that what it receives is well-formed MIME).
pkg_check_modules(VMIME_TESTE REQUIRED IMPORTED_TARGET vmime)
add_library(vt_relay_falso STATIC ${CMAKE_CURRENT_SOURCE_DIR}/suporte/relay_falso.cpp)
target_include_directories(vt_relay_falso PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(vt_relay_falso PUBLIC vt_comum Qt6::Core nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::VMIME_TESTE cpp-httplib Threads::Threads)

vt_teste(resultados_local
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_pasta_csv.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_tempo_json.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_email_textos.cpp
  LIBS vt_resultados)

vt_teste(resultados_email
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_email_csv.cpp
  LIBS vt_resultados vt_relay_falso vt_backend_falso libzip::zip)

vt_teste(resultados_nuvem
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_armazenamento.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_filas.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/resultados/test_decisoes.cpp
  LIBS vt_resultados vt_backend_falso)
