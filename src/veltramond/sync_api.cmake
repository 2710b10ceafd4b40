# Sync API client: its sources sit in vt_instituicao (the machine presence
# report there calls it, and static libraries must not depend on each other in
# a circle). This library holds the delivery acknowledgements' direct road.
add_library(vt_sync_api STATIC
  ${VT_SRC}/sync/acks.cpp
)
target_include_directories(vt_sync_api PUBLIC ${VT_SRC})
target_link_libraries(vt_sync_api PUBLIC vt_comum vt_instituicao nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_sync_api)
