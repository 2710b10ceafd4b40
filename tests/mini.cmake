# The Mini: the stand-in Mini site (with the Mini's procedures on the
# stand-in backend), the client, the screen's logic and the screen.
add_library(vt_mini_falso STATIC ${CMAKE_CURRENT_SOURCE_DIR}/suporte/mini_falso.cpp)
target_include_directories(vt_mini_falso PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(vt_mini_falso SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(vt_mini_falso PUBLIC vt_backend_falso vt_comum nlohmann_json::nlohmann_json cpp-httplib
  libzip::zip Threads::Threads)

vt_teste(testes_mini_cliente
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mini/test_cliente.cpp
  LIBS vt_mini vt_mini_falso cpp-httplib)
target_include_directories(testes_mini_cliente SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})

vt_teste(testes_mini_nucleo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mini/test_nucleo.cpp
  LIBS vt_mini)

vt_teste(testes_mini_acoes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mini/test_acoes.cpp
  LIBS vt_mini vt_mini_falso libzip::zip)

vt_teste(testes_mini_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mini/test_tela_mini.cpp
  LIBS vt_mini_ui vt_app vt_mini_falso
  GUI)
