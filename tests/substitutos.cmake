# The substitutos tool's stand-ins used as a person would: one data folder
# publishes, a second one receives by lab sync; failures injected by command.
vt_teste(testes_substitutos
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/substitutos/test_substitutos.cpp
  LIBS vt_substitutos vt_resultados vt_login vt_experimentos vt_sync_api vt_instituicao cpp-httplib OpenSSL::Crypto)
target_include_directories(testes_substitutos SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
# The packaged cpp-httplib library is built with these; its client's layout depends on them.
target_compile_definitions(testes_substitutos PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
