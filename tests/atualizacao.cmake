# Program update and content packages, against local HTTPS stand-ins.
set(_atu ${CMAKE_CURRENT_SOURCE_DIR}/atualizacao)
vt_teste(testes_atualizacao
  SOURCES ${_atu}/test_verificar.cpp ${_atu}/test_instalador.cpp ${_atu}/test_download.cpp ${_atu}/test_pacotes.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/analisador_janela/servidor_tls.cpp
  LIBS vt_atualizacao cpp-httplib OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(testes_atualizacao PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
target_include_directories(testes_atualizacao PRIVATE ${HTTPLIB_INCLUDE_DIR})
if(NOT WIN32)
  target_sources(testes_atualizacao PRIVATE ${_atu}/test_linux.cpp)
endif()
