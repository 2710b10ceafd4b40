# What the programs open at run time, beside themselves in bin/: one list,
# filled by the folders that make each piece, and read by three users:
#   - the Veltramond target depends on every piece, so building it alone
#     gives a bin/ that runs every road;
#   - the manifest arquivos_de_execucao.txt in the build folder (one path a
#     line, relative to bin/) that the tests hold the built and installed
#     folders to;
#   - the installation rules (cmake/Instalacao.cmake).
include_guard(GLOBAL)

# vt_arquivos_de_execucao(<target> <files under VT_BIN>...): the files that
# <target> puts in bin/.
function(vt_arquivos_de_execucao alvo)
  set_property(GLOBAL APPEND PROPERTY VT_ALVOS_EXECUCAO ${alvo})
  set_property(GLOBAL APPEND PROPERTY VT_ARQUIVOS_EXECUCAO ${ARGN})
endfunction()

# vt_programas_de_execucao(<executable targets>...): programs that land in
# bin/ and are started there (by a person or by another program).
function(vt_programas_de_execucao)
  set_property(GLOBAL APPEND PROPERTY VT_PROGRAMAS_EXECUCAO ${ARGN})
endfunction()

set(VT_MANIFESTO_EXECUCAO ${CMAKE_BINARY_DIR}/arquivos_de_execucao.txt)

# The interface fonts' folder, relative to bin/: where the resources put
# them and where both programs look for them (compile definition
# VT_PASTA_FONTES on the files that read it).
set(VT_PASTA_FONTES dados/fontes)

# Called once, after every folder has registered its pieces.
function(vt_fechar_execucao)
  get_property(alvos GLOBAL PROPERTY VT_ALVOS_EXECUCAO)
  get_property(arquivos GLOBAL PROPERTY VT_ARQUIVOS_EXECUCAO)
  get_property(programas GLOBAL PROPERTY VT_PROGRAMAS_EXECUCAO)
  list(REMOVE_DUPLICATES alvos)
  set(outros ${programas})
  list(REMOVE_ITEM outros Veltramond)
  add_dependencies(Veltramond ${alvos} ${outros})

  set(linhas)
  foreach(p ${programas})
    string(APPEND linhas "$<TARGET_FILE_NAME:${p}>\n")
  endforeach()
  foreach(f ${arquivos})
    file(RELATIVE_PATH rel ${VT_BIN} ${f})
    if(rel MATCHES "^\\.\\./")
      message(FATAL_ERROR "run-time file outside bin/: ${f}")
    endif()
    string(APPEND linhas "${rel}\n")
  endforeach()
  file(GENERATE OUTPUT ${VT_MANIFESTO_EXECUCAO} CONTENT "${linhas}")
endfunction()
