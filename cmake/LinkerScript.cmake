# pellwyn.exe's linker script: the installed linker's own default script with
# four edits, each taking one file-aligned section out of the exe. An edit
# whose pattern the default script no longer has stops the configure.
#
#   pellwyn_linker_script(OUTPUT)         writes the script for this toolchain
#   pellwyn_edit_linker_script(TEXT VAR)  the four edits on a default script

# The whole output section NAME (with a comment just before it), in VAR;
# stops the configure for EDIT unless it is there exactly once.
function(pellwyn_linker_section text name edit var)
  string(REPLACE "." "\\." escaped "${name}")
  set(comment "(  /\\*[^*]*\\*+([^/*][^*]*\\*+)*/\n)?")
  set(section "\n${comment}  ${escaped} BLOCK\\(__section_alignment__\\)[^{]*{\n[^}]*  }\n")
  string(REGEX MATCH "${section}" found "${text}")
  if(found)
    string(FIND "${text}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR at "${at} + ${length} - 1")
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(REGEX MATCH "${section}" again "${rest}")
  endif()
  if(NOT found OR again)
    message(FATAL_ERROR "linker script, edit \"${edit}\": the default script does not have "
                        "one output section ${name}; see cmake/LinkerScript.cmake")
  endif()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# TEXT with ANCHOR replaced by REPLACEMENT; stops the configure for EDIT unless
# ANCHOR is there exactly once.
function(pellwyn_linker_replace text anchor replacement edit var)
  string(LENGTH "${anchor}" anchor_length)
  string(FIND "${text}" "${anchor}" first)
  string(FIND "${text}" "${anchor}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "linker script, edit \"${edit}\": the default script does not have "
                        "this exactly once; see cmake/LinkerScript.cmake:\n${anchor}")
  endif()
  string(SUBSTRING "${text}" 0 ${first} before)
  math(EXPR rest "${first} + ${anchor_length}")
  string(SUBSTRING "${text}" ${rest} -1 after)
  set(${var} "${before}${replacement}${after}" PARENT_SCOPE)
endfunction()

# The body of a section found by pellwyn_linker_section, without its braces.
function(pellwyn_linker_section_body section var)
  string(REGEX REPLACE "^.*{\n" "" body "${section}")
  string(REGEX REPLACE "  }\n$" "" body "${body}")
  set(${var} "${body}" PARENT_SCOPE)
endfunction()

function(pellwyn_edit_linker_script text var)
  set(data_open "  .data BLOCK(__section_alignment__) :\n  {\n")

  # 1. The TLS template at the very start of .data: the compiler's TLS
  #    offsets count from the start of the section that holds it.
  set(edit "the TLS template (.tls) into .data")
  pellwyn_linker_section("${text}" .tls "${edit}" tls)
  pellwyn_linker_section_body("${tls}" tls_body)
  pellwyn_linker_replace("${text}" "${tls}" "\n" "${edit}" text)
  pellwyn_linker_replace("${text}" "${data_open}"
    "${data_open}    /* .tls: first, as TLS offsets count from here. */\n${tls_body}"
    "${edit}" text)

  # 2. The CRT's tables of start-up and exit functions in .data after it,
  #    with the TLS initialisers that the default script leaves to orphan
  #    placement, which would make a .CRT section again.
  set(edit "the CRT's tables (.CRT) into .data")
  pellwyn_linker_section("${text}" .CRT "${edit}" crt)
  pellwyn_linker_section_body("${crt}" crt_body)
  pellwyn_linker_replace("${text}" "${crt}" "\n" "${edit}" text)
  pellwyn_linker_replace("${text}" "    __data_start__ = . ;\n"
    "    /* .CRT */\n${crt_body}    KEEP (*(SORT(.CRT$XD*)))  /* TLS initialisers */\n    __data_start__ = . ;\n"
    "${edit}" text)

  # 3. No unwind tables: the program has no exceptions and links no unwinder.
  #    crtbegin.o's and crtend.o's frame tables stay, in .rdata, as
  #    crtbegin.o's code names the start of the table; nothing registers it.
  set(edit "the unwind tables (.eh_frame) out")
  pellwyn_linker_section("${text}" .eh_frame "${edit}" eh_frame)
  pellwyn_linker_replace("${text}" "${eh_frame}" "\n" "${edit}" text)
  pellwyn_linker_replace("${text}" "    __rt_psrelocs_end = .;\n"
    "    __rt_psrelocs_end = .;\n    KEEP(*crtbegin.o(.eh_frame))\n    KEEP(*crtend.o(.eh_frame))\n"
    "${edit}" text)
  pellwyn_linker_replace("${text}" "  /DISCARD/ :\n  {\n"
    "  /DISCARD/ :\n  {\n    *(.eh_frame*)\n" "${edit}" text)

  # 4. The import tables (.idata) at the start of .rdata: the loader fills
  #    in the import address table itself, in read-only data too. Without a
  #    section called .idata, ld takes the headers' import directory
  #    (.idata$2 up to .idata$4) and address table (.idata$5 up to .idata$6)
  #    from symbols of those names, which hold offsets from the image base.
  set(edit "the import tables (.idata) into .rdata")
  pellwyn_linker_section("${text}" .idata "${edit}" idata)
  pellwyn_linker_section_body("${idata}" idata_body)
  foreach(part 2 4 5 6)
    set(keep "    KEEP (SORT(*)(.idata$${part}))\n")
    pellwyn_linker_replace("${idata_body}" "${keep}" "    \".idata$${part}\" = ABSOLUTE(. - __image_base__) ;\n${keep}"
      "${edit}" idata_body)
  endforeach()
  pellwyn_linker_replace("${text}" "${idata}" "\n" "${edit}" text)
  pellwyn_linker_replace("${text}" "  .rdata BLOCK(__section_alignment__) :\n  {\n"
    "  .rdata BLOCK(__section_alignment__) :\n  {\n    /* .idata */\n${idata_body}"
    "${edit}" text)

  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(pellwyn_linker_script output)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=ld
                  OUTPUT_VARIABLE ld OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${ld} --verbose OUTPUT_VARIABLE verbose RESULT_VARIABLE failed)
  # The script is printed between two lines of "=".
  set(rule "\n==================================================\n")
  string(FIND "${verbose}" "${rule}" start)
  string(FIND "${verbose}" "${rule}" end REVERSE)
  if(failed OR start EQUAL -1 OR NOT end GREATER start)
    message(FATAL_ERROR "linker script: no default script from \"${ld} --verbose\"")
  endif()
  string(LENGTH "${rule}" rule_length)
  math(EXPR start "${start} + ${rule_length}")
  math(EXPR length "${end} - ${start} + 1")
  string(SUBSTRING "${verbose}" ${start} ${length} default)

  pellwyn_edit_linker_script("${default}" script)
  set(script "/* Made by cmake/LinkerScript.cmake from \"${ld} --verbose\". */\n${script}")
  # Written only when it changes, so a configure alone does not relink.
  set(old "")
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT "${old}" STREQUAL "${script}")
    file(WRITE ${output} "${script}")
  endif()
endfunction()
