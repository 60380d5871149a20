# CPack's External generator runs this after staging the install step's files
# in CPACK_TEMPORARY_DIRECTORY: wixl makes the MSI of them beside the zip, and
# where a certificate is given the MSI is signed.
find_program(PELLWYN_WIXL wixl)
if(NOT PELLWYN_WIXL)
  message(FATAL_ERROR "The MSI needs wixl (Debian's wixl; scripts/setup.sh --all installs it)")
endif()
set(msi "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")
file(REMOVE "${msi}")
# wixl finds each file's Source relative to the folder it runs in.
execute_process(COMMAND "${PELLWYN_WIXL}" -a x86 -D "Version=${CPACK_PACKAGE_VERSION}"
                        -o "${msi}" "${CPACK_PELLWYN_WXS}"
                WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${msi}")
  message(FATAL_ERROR "wixl could not make ${msi}:\n${output}")
endif()
if(CPACK_PELLWYN_SIGN_PFX)
  include("${CPACK_PELLWYN_SOURCE_DIR}/cmake/Sign.cmake")
  pellwyn_sign("${msi}" "${CPACK_PELLWYN_SIGN_PFX}" "${CPACK_PELLWYN_SIGN_TIMESTAMP}"
               "${CPACK_PACKAGE_DIRECTORY}")
endif()
