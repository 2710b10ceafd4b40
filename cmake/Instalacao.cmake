# Installation under a prefix (cmake --install, and the .deb of cpack).
#
# Both programs find their resources, the picture helper, each other and
# veltramond.ini in the folder of their own executable, so an installed copy
# keeps bin/'s layout in one private folder, <prefix>/lib/veltramond, and
# the search path gets links to the programs:
#   <prefix>/lib/veltramond/        programs, helper, resources, ini template
#   <prefix>/bin/veltramond         -> ../lib/veltramond/Veltramond
#   <prefix>/bin/veltramond-analisador -> ../lib/veltramond/VeltramondAnalisador
#   <prefix>/share/applications/    one menu entry per program
#   <prefix>/share/icons/hicolor/   each one's icon
# The list of what goes into the private folder is the run-time list of
# cmake/Execucao.cmake.
include_guard(GLOBAL)

set(VT_PASTA_INSTALADA lib/veltramond)

get_property(_vt_programas GLOBAL PROPERTY VT_PROGRAMAS_EXECUCAO)
get_property(_vt_arquivos GLOBAL PROPERTY VT_ARQUIVOS_EXECUCAO)
install(TARGETS ${_vt_programas} RUNTIME DESTINATION ${VT_PASTA_INSTALADA})
foreach(_f ${_vt_arquivos})
  file(RELATIVE_PATH _rel ${VT_BIN} ${_f})
  get_filename_component(_sub ${_rel} DIRECTORY)
  install(FILES ${_f} DESTINATION ${VT_PASTA_INSTALADA}/${_sub})
  # A module the programs open (the e-mail one) is stripped as the programs
  # are (cpack, cmake --install --strip): its debug information names the
  # folders it was built in.
  if(_f MATCHES "\\.so$" AND CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VT_PASTA_INSTALADA}/${_rel}\")
      endif()")
  endif()
endforeach()

# Links on the search path and menu entries, made at install time: the
# prefix is only known then (cmake --install --prefix, cpack's /usr). Each
# destination writes its entries in a folder of its own, so that two
# installations from one build at once (cpack beside cmake --install) do not
# hand each other their Exec lines.
set(_vt_desktop ${CMAKE_SOURCE_DIR}/resources/instalacao)
set(_vt_gerados ${CMAKE_BINARY_DIR}/instalacao)
foreach(_par "veltramond:Veltramond:veltramond" "veltramond-analisador:VeltramondAnalisador:veltramond-analisador")
  string(REPLACE ":" ";" _par "${_par}")
  list(GET _par 0 _link)
  list(GET _par 1 _alvo)
  list(GET _par 2 _entrada)
  install(CODE "
    set(_destino \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_destino}\")
    file(CREATE_LINK \"../${VT_PASTA_INSTALADA}/$<TARGET_FILE_NAME:${_alvo}>\" \"\${_destino}/${_link}\" SYMBOLIC)
    message(STATUS \"Installing: \${_destino}/${_link}\")
    set(VT_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/${_link}\")
    string(MD5 _onde \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${_vt_desktop}/${_entrada}.desktop.in\" \"${_vt_gerados}/\${_onde}/${_entrada}.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
         FILES \"${_vt_gerados}/\${_onde}/${_entrada}.desktop\")")
endforeach()
# Each menu entry its own icon, named as the entry (Icon= in the .desktop).
foreach(_par "icone:veltramond" "analisador:veltramond-analisador")
  string(REPLACE ":" ";" _par "${_par}")
  list(GET _par 0 _desenho)
  list(GET _par 1 _nome)
  foreach(_lado 256 32)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icones/${_desenho}-${_lado}x${_lado}.png
      DESTINATION share/icons/hicolor/${_lado}x${_lado}/apps RENAME ${_nome}.png)
  endforeach()
endforeach()

# The .deb (cpack -G DEB in the build folder). Its dependencies: what
# dpkg-shlibdeps finds in the programs and the e-mail module, and what they
# open without linking it (libvips and libsndfile loaded on demand; Qt's
# plugins and translations, the fonts the interface falls back to, a sound
# player).
set(CPACK_PACKAGE_NAME veltramond)
set(CPACK_PACKAGE_VENDOR "Veltramond")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Behaviour-analysis laboratory experiments and their analysis")
set(CPACK_PACKAGE_DESCRIPTION
  "Veltramond runs experiments under schedules of reinforcement (participants click pictures on a 3x3 grid) and saves every session as a CSV file; VeltramondAnalisador draws cumulative, variability, transition and correlation charts of those files.")
set(CPACK_PACKAGE_CONTACT "Veltramond <suporte@veltramond.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped (4 MB instead of 15): a crash report's frames are offsets in the
# program, which addr2line resolves against the unstripped build/bin/ of the
# build the package was made from.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Each package once: libcurl4 (the analysis program links it), libvmime1
# (the e-mail module) and libqt6svg6 are found by dpkg-shlibdeps, with their
# versions, and are not declared again here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libvips42, libsndfile1, qt6-image-formats-plugins, qt6-translations-l10n, fonts-noto-color-emoji, fonts-dejavu-core, fonts-liberation2, pipewire-bin | pulseaudio-utils | alsa-utils")
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
