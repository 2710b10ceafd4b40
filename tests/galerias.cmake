# Picture and text galleries: file rules, conversion, and the two panels.
vt_teste(testes_galerias
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_nucleo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_conversao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_galerias_ui.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/vips_leitura.cpp
  LIBS vt_galerias libzip::zip Qt6::Widgets PkgConfig::VIPS
  GUI)
