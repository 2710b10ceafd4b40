# Analyzer launcher and installer download (offscreen; HTTPS stand-ins with
# a certificate made for the test run).
set(_lanc ${CMAKE_CURRENT_SOURCE_DIR}/lancador)
vt_teste(testes_lancador
  SOURCES ${_lanc}/test_lancador.cpp ${_lanc}/test_download.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/analisador_janela/servidor_tls.cpp
  LIBS vt_lancador_ui vt_app cpp-httplib OpenSSL::SSL OpenSSL::Crypto
  GUI)
target_compile_definitions(testes_lancador PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
target_include_directories(testes_lancador PRIVATE ${HTTPLIB_INCLUDE_DIR})
