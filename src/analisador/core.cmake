# Analyzer engine: session-file reader, sealed files, U and the analyses
# (no Widgets), and the chart drawing on QCustomPlot in its own library.
set(VA_SRC ${CMAKE_CURRENT_SOURCE_DIR})

add_library(va_core STATIC
  ${VA_SRC}/cripto_zk.cpp
  ${VA_SRC}/core/texto_csv.cpp
  ${VA_SRC}/core/leitor_csv.cpp
  ${VA_SRC}/core/u.cpp
  ${VA_SRC}/core/estilos.cpp
  ${VA_SRC}/core/medidas.cpp
  ${VA_SRC}/core/analises.cpp)
target_include_directories(va_core PUBLIC ${VA_SRC})
target_link_libraries(va_core PUBLIC vt_comum OpenSSL::Crypto nlohmann_json::nlohmann_json)
list(APPEND VA_BIBLIOTECAS va_core)
