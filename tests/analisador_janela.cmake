# Analyzer window tests: filters, registry stand-in, update and download
# (against local HTTPS stand-ins), and the window itself offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(_va_jt ${CMAKE_CURRENT_SOURCE_DIR}/analisador_janela)

vt_teste(test_analisador_janela_base
  SOURCES ${_va_jt}/test_filtros.cpp ${_va_jt}/test_atualizacao.cpp ${_va_jt}/servidor_tls.cpp
  LIBS va_janela_base cpp-httplib OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(test_analisador_janela_base PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
target_include_directories(test_analisador_janela_base PRIVATE ${HTTPLIB_INCLUDE_DIR})

vt_teste(test_analisador_janela
  SOURCES ${_va_jt}/test_janela.cpp ${_va_jt}/apoio_janela.cpp ${_va_jt}/servidor_tls.cpp
  LIBS va_janela Qt6::Test cpp-httplib OpenSSL::SSL OpenSSL::Crypto
  GUI)
target_compile_definitions(test_analisador_janela PRIVATE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
target_include_directories(test_analisador_janela PRIVATE ${HTTPLIB_INCLUDE_DIR})

# Screenshot tool (run by hand under a virtual display; not a test).
add_executable(va_capturar_janela ${_va_jt}/capturar_janela.cpp)
target_link_libraries(va_capturar_janela PRIVATE vt_comum va_janela)
set_target_properties(va_capturar_janela PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
