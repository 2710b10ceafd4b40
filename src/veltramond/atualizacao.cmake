# Program update (version check, installer download and start, the Linux
# image swap, the automatic-update brake) and content packages.
add_library(vt_atualizacao STATIC
  ${VT_SRC}/atualizacao/verificar.cpp
  ${VT_SRC}/atualizacao/instalador.cpp
  ${VT_SRC}/atualizacao/instalador_download.cpp
  # The installer start's platform layer; on Windows it also stands in for the
  # image swap, which only exists on Linux.
  $<IF:$<BOOL:${WIN32}>,${VT_SRC}/atualizacao/instalador_plataforma_win.cpp,${VT_SRC}/atualizacao/instalador_plataforma_linux.cpp>
  $<$<NOT:$<BOOL:${WIN32}>>:${VT_SRC}/atualizacao/instalador_linux.cpp>
  $<$<NOT:$<BOOL:${WIN32}>>:${VT_SRC}/atualizacao/assinatura_imagem.cpp>
  ${VT_SRC}/atualizacao/pacotes.cpp
)
target_include_directories(vt_atualizacao PUBLIC ${VT_SRC})
target_link_libraries(vt_atualizacao PUBLIC
  vt_comum vt_fundacao vt_instituicao vt_experimentos Qt6::Core nlohmann_json::nlohmann_json libzip::zip
  OpenSSL::Crypto Threads::Threads)
if(WIN32)
  target_link_libraries(vt_atualizacao PUBLIC wintrust crypt32 shell32)
endif()
list(APPEND VT_BIBLIOTECAS vt_atualizacao)
