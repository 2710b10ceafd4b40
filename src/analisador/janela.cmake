# Analyzer window: loading, filters, lists, chart buttons, toolbar and
# export, colour profile, update banner and installer download.
set(VA_SRC ${CMAKE_CURRENT_SOURCE_DIR})

# Build settings of the update check and the installer download.
set(VA_SUPABASE_URL "" CACHE STRING "Backend address read by the analyzer's update check (https://...)")
set(VA_SUPABASE_ANON_KEY "" CACHE STRING "Backend publishable key used by the analyzer's update check")
set(VA_VERSAO "${PROJECT_VERSION}" CACHE STRING "Version of VeltramondAnalisador")

# Core logic without widgets (filters, registry, update and download).
add_library(va_janela_base STATIC
  ${VA_SRC}/janela/filtros.cpp
  ${VA_SRC}/janela/inicio.cpp
  ${VA_SRC}/janela/registro.cpp
  ${VA_SRC}/janela/atualizacao.cpp)
if(WIN32)
  target_sources(va_janela_base PRIVATE ${VA_SRC}/janela/registro_win.cpp)
else()
  target_sources(va_janela_base PRIVATE ${VA_SRC}/janela/registro_linux.cpp ${VA_SRC}/janela/despejo_memoria_linux.cpp)
endif()
target_include_directories(va_janela_base PUBLIC ${VA_SRC})
target_compile_definitions(va_janela_base PRIVATE
  VA_SUPABASE_URL="${VA_SUPABASE_URL}" VA_SUPABASE_ANON_KEY="${VA_SUPABASE_ANON_KEY}" VA_VERSAO="${VA_VERSAO}")
target_link_libraries(va_janela_base PUBLIC vt_comum Qt6::Core CURL::libcurl nlohmann_json::nlohmann_json)

# The window itself, not in a build without the screens (cmake/Telas.cmake).
list(APPEND VA_BIBLIOTECAS va_janela_base)
if(NOT VT_TELAS)
  vt_fora_sem_telas(va_janela)
  return()
endif()
add_library(va_janela STATIC
  ${VA_SRC}/janela/analisador.cpp
  ${VA_SRC}/janela/analisador_listas.cpp
  ${VA_SRC}/janela/analisador_graficos.cpp
  ${VA_SRC}/janela/caixas.cpp
  ${VA_SRC}/janela/captura.cpp
  ${VA_SRC}/janela/dialogo_arquivos.cpp
  ${VA_SRC}/janela/estilo.cpp
  ${VA_SRC}/janela/fontes.cpp
  ${VA_SRC}/janela/graficos_janela.cpp
  ${VA_SRC}/janela/leitura.cpp
  ${VA_SRC}/janela/lista_linhas.cpp
  ${VA_SRC}/janela/toolbar_pt.cpp)
target_include_directories(va_janela PUBLIC ${VA_SRC})
set_source_files_properties(${VA_SRC}/janela/fontes.cpp PROPERTIES COMPILE_DEFINITIONS VT_PASTA_FONTES="${VT_PASTA_FONTES}")
target_link_libraries(va_janela PUBLIC vt_comum va_janela_base va_core va_graficos Qt6::Widgets Qt6::Svg
  Qt6::PrintSupport QCustomPlotQt6::QCustomPlotQt6)

# The window's translated texts, built into the program (it ships without the
# main program's language folder).
target_sources(va_janela PRIVATE ${VA_SRC}/janela/idiomas.cpp)
set(_va_idiomas ${PROJECT_SOURCE_DIR}/resources/idiomas/analisador_janela)
qt_add_resources(va_janela va_idiomas PREFIX /idiomas_analisador BASE ${_va_idiomas}
  FILES ${_va_idiomas}/pt.json ${_va_idiomas}/en.json ${_va_idiomas}/es.json)

list(APPEND VA_BIBLIOTECAS va_janela)
