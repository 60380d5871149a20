# The release archive: cmake --build --preset windows --target package
# makes Pellwyn-<version>-win32.zip with pellwyn.exe, README.txt and the
# administrative template in PolicyDefinitions/ (pellwyn.admx, one pellwyn.adml
# per language folder), laid out as Windows' own PolicyDefinitions folder is.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS pellwyn RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/policy/pellwyn.admx DESTINATION PolicyDefinitions)
foreach(language ru-RU en-US)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/policy/${language}/pellwyn.adml
          DESTINATION PolicyDefinitions/${language})
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
