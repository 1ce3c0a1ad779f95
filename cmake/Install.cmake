# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
# the three programs, their resources (found beside bin/ at run time), the desktop entry that
# handles zefa:// links, the icon and man pages made from each program's --help.
include(GNUInstallDirs)

set(veltrane_programs veltrane-cli veltrane-devserver)
if(TARGET veltrane)
  list(PREPEND veltrane_programs veltrane)
endif()
install(TARGETS ${veltrane_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veltrane/Resources)

if(TARGET veltrane)
  # The entry names the installed program by its full path, so a prefix off $PATH works too;
  # the prefix is the one given at install time (cmake --install --prefix, or CPack's /usr).
  # Each install writes its own copy first (installs into two prefixes may run at once).
  set(desktop_template ${CMAKE_SOURCE_DIR}/cmake/desktop/veltrane.desktop.in)
  install(CODE "
    file(READ \"${desktop_template}\" entry)
    string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" entry \"\${entry}\")
    string(MD5 install_tag \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(made \"${CMAKE_BINARY_DIR}/desktop/\${install_tag}/veltrane.desktop\")
    file(WRITE \"\${made}\" \"\${entry}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE FILES \"\${made}\")")
  install(FILES ${CMAKE_SOURCE_DIR}/Resources/Icon@2x.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME veltrane.png)
endif()

# Man pages from --help-all (help2man), each command with its options and arguments, compressed as
# Debian wants them; a machine without help2man builds and installs the rest.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
  set(veltrane_summary "the enterprise handset client, in a phone-sized window or headless")
  set(veltrane-cli_summary "the handset client's engine without a screen")
  set(veltrane-devserver_summary "a development management server for the handset client")
  set(man_pages)
  foreach(program ${veltrane_programs})
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    # Sections --help cannot hold (the script language) come from cmake/man/<program>.h2m.
    set(extra_sections ${CMAKE_SOURCE_DIR}/cmake/man/${program}.h2m)
    set(include_option)
    if(EXISTS ${extra_sections})
      set(include_option --include=${extra_sections})
    else()
      set(extra_sections)
    endif()
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION} --help-option=--help-all
              --locale=C.UTF-8
              --name=${${program}_summary} ${include_option} --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${page}
      DEPENDS ${program} ${extra_sections}
      COMMENT "Man page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man or gzip not found: no man pages (scripts/setup installs help2man)")
endif()

# Shell completion for veltrane-cli, read off its own command tree, in each shell's vendor folder.
set(completion_dir ${CMAKE_BINARY_DIR}/completion)
set(completion_scripts ${completion_dir}/veltrane-cli ${completion_dir}/_veltrane-cli ${completion_dir}/veltrane-cli.fish)
add_custom_command(OUTPUT ${completion_scripts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${completion_dir}
  COMMAND sh -c "\"$1\" completion bash > \"$2/veltrane-cli\" && \"$1\" completion zsh > \"$2/_veltrane-cli\" && \"$1\" completion fish > \"$2/veltrane-cli.fish\""
          completion $<TARGET_FILE:veltrane-cli> ${completion_dir}
  DEPENDS veltrane-cli
  COMMENT "Shell completion scripts of veltrane-cli"
  VERBATIM)
add_custom_target(completions ALL DEPENDS ${completion_scripts})
install(FILES ${completion_dir}/veltrane-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${completion_dir}/_veltrane-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${completion_dir}/veltrane-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# What Debian asks of every package's documentation folder: the copyright and, compressed, the
# changelog of a native package.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/veltrane)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Veltrane")
set(CPACK_PACKAGE_CONTACT "Veltrane developers <developers@veltrane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Enterprise handset client for device management")
set(CPACK_PACKAGE_DESCRIPTION "The handset client of an enterprise device-management service in a
phone-sized window: join with an activation code, company news, recommended
applications, notifications and surveys, address-book backup, company
directory, monthly traffic and APN profiles. Ships the command-line engine
and a development management server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text is drawn in WenQuanYi Micro Hei; links open through xdg-open. Positions come from GeoClue
# when it runs, which a plain install need not pull in (it brings the modem manager and more).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "geoclue-2.0")
include(CPack)
