# The catalogs of our own messages: each po/LANG.po, checked and compiled by
# msgfmt into locale/LANG/LC_MESSAGES/ruxmenu.mo of the build tree, where
# the programs run from the tree find them, and installed under share/locale.
find_program(MSGFMT_PROGRAM msgfmt)
set(CATALOG_FILES "")
if(NOT MSGFMT_PROGRAM)
  message(WARNING "msgfmt (Debian: gettext) not found: the messages stay English")
else()
  file(GLOB PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
  foreach(po ${PO_FILES})
    get_filename_component(language ${po} NAME_WE)
    set(catalog_dir ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES)
    add_custom_command(
      OUTPUT ${catalog_dir}/ruxmenu.mo
      COMMAND ${CMAKE_COMMAND} -E make_directory ${catalog_dir}
      COMMAND ${MSGFMT_PROGRAM} --check -o ${catalog_dir}/ruxmenu.mo ${po}
      DEPENDS ${po}
      COMMENT "Compiling the ${language} messages")
    list(APPEND CATALOG_FILES ${catalog_dir}/ruxmenu.mo)
    install(FILES ${catalog_dir}/ruxmenu.mo DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endforeach()
endif()
add_custom_target(catalogs ALL DEPENDS ${CATALOG_FILES})
# po/ruxmenu.pot made again from the sources: cmake --build build --target pot
add_custom_target(pot COMMAND sh ${PROJECT_SOURCE_DIR}/po/extract-messages ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/po/ruxmenu.pot VERBATIM)
