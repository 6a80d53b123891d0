# tovra_add_installer(<target> OUTPUT_NAME <name> PAYLOAD <archive> LAUNCHER <launcher target>
#                     [PAYLOAD_DAMAGE truncated|bit-flipped] [LAUNCHER_DAMAGE truncated|bit-flipped])
# The installer program with the archive and the launcher linked into its image as embedded-file
# store entries. The damage options make test installers whose entry fails its check at run time.
# Needs the installer_program object library and the native build's store_entry tool.
function(tovra_add_installer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME;PAYLOAD;LAUNCHER;PAYLOAD_DAMAGE;LAUNCHER_DAMAGE" "")
  set(packer tovra_native::store_entry)
  set(PAYLOAD_ZIP "${CMAKE_CURRENT_BINARY_DIR}/${target}_payload.zip.stored")
  set(LAUNCHER_EXE "${CMAKE_CURRENT_BINARY_DIR}/${target}_launcher.exe.stored")
  add_custom_command(OUTPUT "${PAYLOAD_ZIP}"
    COMMAND ${packer} "${arg_PAYLOAD}" "${PAYLOAD_ZIP}" ${arg_PAYLOAD_DAMAGE}
    DEPENDS "${arg_PAYLOAD}" "$<TARGET_FILE:${packer}>"
    VERBATIM)
  add_custom_command(OUTPUT "${LAUNCHER_EXE}"
    COMMAND ${packer} "$<TARGET_FILE:${arg_LAUNCHER}>" "${LAUNCHER_EXE}" ${arg_LAUNCHER_DAMAGE}
    DEPENDS ${arg_LAUNCHER} "$<TARGET_FILE:${packer}>"
    VERBATIM)

  set(embedded_source "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_files.S")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embedded_files.S.in" "${embedded_source}" @ONLY)
  set_source_files_properties("${embedded_source}" PROPERTIES OBJECT_DEPENDS "${PAYLOAD_ZIP};${LAUNCHER_EXE}")
  add_executable(${target} WIN32 "${embedded_source}")
  target_link_libraries(${target} PRIVATE installer_program)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_OUTPUT_NAME}")
endfunction()
