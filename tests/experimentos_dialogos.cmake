# The Experiments screen's archive names and its dialogs' decisions, without
# widgets; the manual download and the Responsible Professor's request against
# local stand-ins.
vt_teste(testes_experimentos_dialogos
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/experimentos_dialogos/test_arquivos.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/experimentos_dialogos/test_nucleo_dialogos.cpp
  LIBS vt_experimentos_tela_modelo vt_experimentos_dialogos_nucleo vt_backend_falso cpp-httplib)
target_include_directories(testes_experimentos_dialogos SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
