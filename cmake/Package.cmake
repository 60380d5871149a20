# The release: cmake --build --preset windows --target package makes, in the
# build folder, Pellwyn-<version>-win32.zip with pellwyn.exe, README.txt and
# the administrative template in PolicyDefinitions/ (pellwyn.admx, one
# pellwyn.adml per language folder, laid out as Windows' own PolicyDefinitions
# folder is), and Pellwyn-<version>-win32.msi, which installs the same files
# into Program Files\Pellwyn (packaging/pellwyn.wxs, cmake/MsiPackage.cmake).
#
# With -DPELLWYN_SIGN_PFX=file.pfx (its password in the environment variable
# PELLWYN_SIGN_PASSWORD when the package is made) the exe is signed before it
# is packed, and the MSI after it is made; -DPELLWYN_SIGN_TIMESTAMP=URL adds a
# time-stamp from that server. Without a certificate nothing is signed.
set(PELLWYN_SIGN_PFX "" CACHE FILEPATH "PKCS#12 file to sign the exe and the MSI with")
set(PELLWYN_SIGN_TIMESTAMP "" CACHE STRING "URL of an RFC 3161 time-stamp server (none: no time-stamp)")
if(PELLWYN_SIGN_PFX AND NOT EXISTS "${PELLWYN_SIGN_PFX}")
  message(FATAL_ERROR "PELLWYN_SIGN_PFX: no file ${PELLWYN_SIGN_PFX}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS pellwyn RUNTIME DESTINATION .)
# CPack installs once for the zip and once for the MSI: signed as of the time
# the exe was built, the two copies are the same file.
if(PELLWYN_SIGN_PFX)
  install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/Sign.cmake\")
file(TIMESTAMP \"$<TARGET_FILE:pellwyn>\" built \"%s\" UTC)
pellwyn_sign(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/pellwyn.exe\" \"${PELLWYN_SIGN_PFX}\"
             \"${PELLWYN_SIGN_TIMESTAMP}\" \"${CMAKE_CURRENT_BINARY_DIR}\" \${built})")
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/policy/pellwyn.admx DESTINATION PolicyDefinitions)
foreach(language ru-RU en-US)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/policy/${language}/pellwyn.adml
          DESTINATION PolicyDefinitions/${language})
endforeach()

set(CPACK_GENERATOR ZIP External)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/MsiPackage.cmake)
set(CPACK_PELLWYN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PELLWYN_WXS ${PROJECT_SOURCE_DIR}/packaging/pellwyn.wxs)
set(CPACK_PELLWYN_SIGN_PFX ${PELLWYN_SIGN_PFX})
set(CPACK_PELLWYN_SIGN_TIMESTAMP ${PELLWYN_SIGN_TIMESTAMP})
include(CPack)
