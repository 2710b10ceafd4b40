# Helpers shared by the whole-tree passes (unity batches, precompiled headers).
include_guard(GLOBAL)

# Every target declared under `pasta`, its sub-folders included.
function(_vt_alvos_em pasta saida)
  get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
  foreach(s ${subs})
    _vt_alvos_em(${s} mais)
    list(APPEND alvos ${mais})
  endforeach()
  set(${saida} ${alvos} PARENT_SCOPE)
endfunction()

# The C and C++ files under `pasta`, sorted: sources, headers and the files
# headers pull in (.inl, .ipp, .tpp).
function(_vt_fontes_em pasta saida)
  set(padroes)
  foreach(ext c cc cpp cxx h hh hpp hxx inl ipp tpp txx)
    list(APPEND padroes ${pasta}/*.${ext})
  endforeach()
  file(GLOB_RECURSE arquivos ${padroes})
  list(SORT arquivos)
  set(${saida} ${arquivos} PARENT_SCOPE)
endfunction()

# Sets `propriedade` ON for each C++ source of `alvo` that includes libvips:
# libvips must come before any Qt header (glib's `signals` clashes with Qt's macro).
function(_vt_marcar_fontes_vips alvo propriedade)
  get_target_property(fontes ${alvo} SOURCES)
  get_target_property(pasta ${alvo} SOURCE_DIR)
  foreach(f ${fontes})
    if(NOT f MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${pasta} OUTPUT_VARIABLE caminho)
    if(EXISTS ${caminho})
      file(STRINGS ${caminho} com_vips REGEX "^[ \t]*#[ \t]*include[ \t]*<vips/")
      if(com_vips)
        set_source_files_properties(${caminho} TARGET_DIRECTORY ${alvo} PROPERTIES ${propriedade} ON)
      endif()
    endif()
  endforeach()
endfunction()

# Stops the configuration with `titulo` and one line per message, if any.
function(_vt_parar_se_houver titulo mensagens)
  if(mensagens)
    list(JOIN mensagens "\n  " texto)
    message(FATAL_ERROR "${titulo}:\n  ${texto}")
  endif()
endfunction()

# Splits `texto` ("a|b|…") into the variables named after it, in order.
macro(_vt_partes texto)
  string(REPLACE "|" ";" _vt_partes_lista "${texto}")
  set(_vt_partes_i 0)
  foreach(_vt_partes_nome ${ARGN})
    list(GET _vt_partes_lista ${_vt_partes_i} ${_vt_partes_nome})
    math(EXPR _vt_partes_i "${_vt_partes_i} + 1")
  endforeach()
endmacro()
