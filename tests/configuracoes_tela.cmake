vt_teste(testes_tela_tecnico
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/configuracoes_tela/test_tela_tecnico.cpp
  LIBS vt_tecnico_ui vt_app
  GUI)

vt_teste(testes_configuracoes_nucleo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/configuracoes_tela/test_nucleo.cpp
  LIBS vt_configuracoes_nucleo vt_backend_falso)

find_package(Qt6 REQUIRED COMPONENTS Test)
vt_teste(testes_configuracoes_cartoes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/configuracoes_tela/test_cartoes.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/analisador_janela/servidor_tls.cpp
  LIBS vt_tecnico_ui vt_app vt_backend_falso cpp-httplib OpenSSL::SSL OpenSSL::Crypto Qt6::Test
  GUI)
target_compile_definitions(testes_configuracoes_cartoes PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
target_include_directories(testes_configuracoes_cartoes PRIVATE ${HTTPLIB_INCLUDE_DIR})

if(NOT WIN32)
  vt_teste(testes_splash_atualizacao
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/configuracoes_tela/test_splash_atualizacao.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/analisador_janela/servidor_tls.cpp
    LIBS vt_app vt_tecnico_ui cpp-httplib OpenSSL::SSL OpenSSL::Crypto
    GUI)
  target_compile_definitions(testes_splash_atualizacao PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
  target_include_directories(testes_splash_atualizacao PRIVATE ${HTTPLIB_INCLUDE_DIR})
endif()
