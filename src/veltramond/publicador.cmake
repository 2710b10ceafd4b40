# Experiment publisher and lab sync. The publisher's sources sit in
# vt_experimentos (the store's lock operation calls it); they reach the
# backend and the sync API through the libraries linked here.
target_link_libraries(vt_experimentos PUBLIC vt_instituicao vt_sync_api)
target_sources(vt_experimentos PRIVATE ${VT_SRC}/sync/publicador_pacote.cpp)
target_sources(vt_experimentos PRIVATE ${VT_SRC}/sync/publicador_baixar.cpp)
target_sources(vt_experimentos PRIVATE ${VT_SRC}/sync/sincronizador_leitura.cpp)
target_sources(vt_experimentos PRIVATE ${VT_SRC}/sync/sincronizador.cpp)
target_sources(vt_experimentos PRIVATE ${VT_SRC}/sync/publicador_autorizacao.cpp)
target_sources(vt_experimentos PRIVATE ${VT_SRC}/sync/publicador_status.cpp)
