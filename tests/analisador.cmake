# Analyzer engine tests (reader, sealed files, U, measures and analyses).
vt_teste(test_analisador_core
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_cripto_zk.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_leitor_csv.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_u.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_analises.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_extremos.cpp
  LIBS va_core)

# Chart builders, drawn offscreen; the PNG writer checked against the
# toolkit's writer and zlib; dense dashed lines against the stroker.
find_package(ZLIB REQUIRED)
vt_teste(test_analisador_graficos GUI
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_graficos.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_gravador_png.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_tracejado_denso.cpp
  LIBS va_graficos ZLIB::ZLIB)

if(VA_FUZZ)
  add_executable(fuzz_leitor_csv ${CMAKE_CURRENT_SOURCE_DIR}/analisador/fuzz_leitor_csv.cpp)
  target_compile_options(fuzz_leitor_csv PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_leitor_csv PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_leitor_csv PRIVATE va_core)
endif()
