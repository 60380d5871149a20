# pellwyn_sign(FILE PFX TIMESTAMP WORK [TIME]): signs FILE (an exe or an MSI) in
# place with osslsigncode, SHA-256, by the certificate and key in the PKCS#12
# file PFX, whose password comes from the environment variable
# PELLWYN_SIGN_PASSWORD; time-stamped by the server at the URL TIMESTAMP unless
# that is empty. TIME (seconds since 1970) is the signing time the signature
# states, now without it: the same file signed twice with the same TIME is the
# same file. The password goes through a file only its owner can read, in the
# folder WORK, never on a command line.
function(pellwyn_sign file pfx timestamp work)
  find_program(PELLWYN_OSSLSIGNCODE osslsigncode)
  if(NOT PELLWYN_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (scripts/setup.sh --all installs it)")
  endif()
  set(password "${work}/sign-password")
  file(WRITE "${password}" "")
  file(CHMOD "${password}" PERMISSIONS OWNER_READ OWNER_WRITE)
  file(APPEND "${password}" "$ENV{PELLWYN_SIGN_PASSWORD}")
  set(command "${PELLWYN_OSSLSIGNCODE}" sign -pkcs12 "${pfx}" -readpass "${password}" -h sha256)
  if(timestamp)
    list(APPEND command -ts "${timestamp}")
  endif()
  if(ARGC GREATER 4)
    list(APPEND command -time "${ARGV4}")
  endif()
  execute_process(COMMAND ${command} -in "${file}" -out "${file}.signed"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(REMOVE "${password}")
  if(NOT result EQUAL 0)
    file(REMOVE "${file}.signed")
    message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${output}")
  endif()
  file(RENAME "${file}.signed" "${file}")
endfunction()
