# The substitutos tool's stand-ins used as a person would: one data folder
# publishes, a second one receives by lab sync; failures injected by command.
vt_teste(testes_substitutos
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/substitutos/test_substitutos.cpp
  LIBS vt_substitutos vt_resultados vt_login vt_experimentos vt_sync_api vt_instituicao cpp-httplib OpenSSL::Crypto)
target_include_directories(testes_substitutos SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
# The packaged cpp-httplib library is built with these; its client's layout depends on them.
target_compile_definitions(testes_substitutos PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)

# The same, walked on a real X server: the tool started as its own program,
# two copies of the program on two data folders. Skipped where Xvfb or
# xdotool are absent.
vt_teste(teste_substitutos_x
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/substitutos/test_substitutos_x.cpp
  LIBS vt_fundacao vt_teste_x vt_experimentos vt_sync_api vt_instituicao cpp-httplib)
target_include_directories(teste_substitutos_x SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
target_compile_definitions(teste_substitutos_x PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT
  CPPHTTPLIB_BROTLI_SUPPORT VT_SUBSTITUTOS="$<TARGET_FILE:substitutos>")
add_dependencies(teste_substitutos_x Veltramond substitutos)
