# Analyzer engine: session-file reader, sealed files, U and the analyses
# (no Widgets), and the chart drawing on QCustomPlot in its own library.
set(VA_SRC ${CMAKE_CURRENT_SOURCE_DIR})

add_library(va_core STATIC
  ${VA_SRC}/cripto_zk.cpp
  ${VA_SRC}/core/texto_csv.cpp
  ${VA_SRC}/core/leitor_csv.cpp
  ${VA_SRC}/core/linhas_rapidas.cpp
  ${VA_SRC}/core/u.cpp
  ${VA_SRC}/core/estilos.cpp
  ${VA_SRC}/core/medidas.cpp
  ${VA_SRC}/core/analises.cpp
  ${VA_SRC}/core/media_em_fluxo.cpp)
# Its local helpers share names with those of medidas.cpp: compiled on its own.
set_source_files_properties(${VA_SRC}/core/analises.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The reader's row loop relies on its small helpers being inlined; in a batch
# with the rest the compiler's growth budget for the unit runs out first and
# they become calls (a third slower): compiled on their own.
# The quick row loop's file builds part of itself for AVX2 under a pragma,
# which must not reach the files a batch would put after it.
set_source_files_properties(${VA_SRC}/core/leitor_csv.cpp ${VA_SRC}/core/texto_csv.cpp ${VA_SRC}/core/linhas_rapidas.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(va_core PUBLIC ${VA_SRC})
target_link_libraries(va_core PUBLIC vt_comum OpenSSL::Crypto nlohmann_json::nlohmann_json)
list(APPEND VA_BIBLIOTECAS va_core)

# Chart drawing needs Widgets (QCustomPlot is a widget): not in a build
# without the screens (cmake/Telas.cmake).
if(VT_TELAS)
  add_library(va_graficos STATIC
    ${VA_SRC}/graficos/figura.cpp
    ${VA_SRC}/graficos/figura_imagem.cpp
    ${VA_SRC}/graficos/figura_medidas.cpp
    ${VA_SRC}/graficos/grade_em_faixas.cpp
    ${VA_SRC}/graficos/gravador_png.cpp
    ${VA_SRC}/graficos/rotulos_fases.cpp
    ${VA_SRC}/graficos/camada_densa.cpp
    ${VA_SRC}/graficos/tracejado_denso.cpp
    ${VA_SRC}/graficos/graficos.cpp)
  target_include_directories(va_graficos PUBLIC ${VA_SRC})
  # zlib directly for the PNG export: the filter, deflate level and parallel strips are not reachable through Qt.
  find_package(ZLIB REQUIRED)
  target_link_libraries(va_graficos PUBLIC va_core vt_comum QCustomPlotQt6::QCustomPlotQt6 Qt6::Widgets Qt6::Gui Qt6::Svg
    Qt6::PrintSupport PRIVATE ZLIB::ZLIB)
  list(APPEND VA_BIBLIOTECAS va_graficos)
else()
  vt_fora_sem_telas(va_graficos)
endif()

# libFuzzer build of the reader (clang only): cmake -DCMAKE_CXX_COMPILER=clang++ -DVA_FUZZ=ON
option(VA_FUZZ "Build the libFuzzer target of the session-file reader (clang only)" OFF)
if(VA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VA_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(va_core PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
