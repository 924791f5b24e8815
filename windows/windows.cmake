# The Windows program: the portable sources and the Windows platform
# (platform/windows/), one static .exe that needs only KERNEL32 and msvcrt.
add_link_options(-static -static-libgcc -static-libstdc++)

# Compiled once for the program, its test build and the platform tests; the
# clock stays apart, as the test build has a clock of its own.
file(GLOB WINDOWS_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/windows/*.cpp)
list(REMOVE_ITEM WINDOWS_PLATFORM_SOURCES ${PROJECT_SOURCE_DIR}/platform/windows/clock.cpp)
add_library(windows_platform OBJECT ${WINDOWS_PLATFORM_SOURCES})
target_include_directories(windows_platform PRIVATE ${PROJECT_SOURCE_DIR})
# The version block Explorer shows, compiled by windres apart from the C++
# sources, whose options it would not take.
configure_file(${PROJECT_SOURCE_DIR}/windows/version.rc.in ${PROJECT_BINARY_DIR}/version.rc @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/version_resource.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${PROJECT_BINARY_DIR}/version.rc -o ${PROJECT_BINARY_DIR}/version_resource.o
  DEPENDS ${PROJECT_BINARY_DIR}/version.rc
  COMMENT "Compiling the version resource")
set_source_files_properties(${PROJECT_BINARY_DIR}/version_resource.o PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
add_executable(ruxmenu startup/main.cpp platform/windows/clock.cpp $<TARGET_OBJECTS:windows_platform>
  ${PROJECT_BINARY_DIR}/version_resource.o)
target_link_libraries(ruxmenu PRIVATE ruxcore)
target_link_options(ruxmenu PRIVATE -s)   # the release carries no debugging symbols

# RUXMENU-RUN.EXE, the loop around the menu: the run's sources on the same
# platform, with the signal numbers its loop speaks in.
file(GLOB RUN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/run/*.cpp)
# The login check reads the POSIX machine's set-up (passwd, PAM, sshd).
list(REMOVE_ITEM RUN_SOURCES ${PROJECT_SOURCE_DIR}/run/check_login.cpp)
add_executable(ruxmenu-run ${RUN_SOURCES} platform/windows/clock.cpp $<TARGET_OBJECTS:windows_platform>)
target_compile_options(ruxmenu-run PRIVATE -include ${PROJECT_SOURCE_DIR}/platform/windows/signal_numbers.h)
target_link_libraries(ruxmenu-run PRIVATE ruxcore)
target_link_options(ruxmenu-run PRIVATE -s)

# Programs of the tree run under wine, each in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_BINARY_DIR}/wine-prefix)

# The release: the programs, the batch files, the example menu and schedule,
# a short README and the Japanese catalog of the program's own messages
# (locale\ja\LC_MESSAGES\ruxmenu.mo beside it), as
# ruxmenu-<version>-windows.zip in the build tree.
set(RELEASE_NAME ruxmenu-${PROJECT_VERSION}-windows)
set(RELEASE_DIR ${PROJECT_BINARY_DIR}/${RELEASE_NAME})
file(GLOB RELEASE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/windows/*.BAT
     ${PROJECT_SOURCE_DIR}/windows/*.bat ${PROJECT_SOURCE_DIR}/windows/*.dat
     ${PROJECT_SOURCE_DIR}/windows/README.TXT)
list(APPEND RELEASE_FILES ${PROJECT_SOURCE_DIR}/examples/date.dat)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/${RELEASE_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ruxmenu> ${RELEASE_DIR}/RUXMENU.EXE
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ruxmenu-run> ${RELEASE_DIR}/RUXMENU-RUN.EXE
  COMMAND ${CMAKE_COMMAND} -E copy ${RELEASE_FILES} ${RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RELEASE_DIR}/locale/ja/LC_MESSAGES
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/locale/ja/LC_MESSAGES/ruxmenu.mo
          ${RELEASE_DIR}/locale/ja/LC_MESSAGES/ruxmenu.mo
  COMMAND ${CMAKE_COMMAND} -E rm -f ${RELEASE_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E tar cf ${RELEASE_NAME}.zip --format=zip ${RELEASE_NAME}
  DEPENDS ruxmenu ruxmenu-run catalogs ${RELEASE_FILES} ${PROJECT_BINARY_DIR}/locale/ja/LC_MESSAGES/ruxmenu.mo
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Packing ${RELEASE_NAME}.zip")
add_custom_target(release ALL DEPENDS ${PROJECT_BINARY_DIR}/${RELEASE_NAME}.zip)
