# Sync API client against its own local stand-in, and the delivery
# acknowledgements against the shared stand-in backend.
add_library(vt_api_falsa STATIC ${CMAKE_CURRENT_SOURCE_DIR}/sync_api/api_falsa.cpp)
target_include_directories(vt_api_falsa PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(vt_api_falsa SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(vt_api_falsa PUBLIC vt_comum Qt6::Core nlohmann_json::nlohmann_json PRIVATE cpp-httplib Threads::Threads)

vt_teste(testes_sync_api
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/sync_api/test_api.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sync_api/test_acks.cpp
  LIBS vt_sync_api vt_instituicao vt_api_falsa vt_backend_falso)
