# SPDX-License-Identifier: MIT
# fernwick_resources(target SCRIPT file.rc SYMBOL name): compiles a resource script with tools/rcc
# into an object library that defines the RESOURCE_TABLE `name`. The program's table is
# g_ModuleResources; tests name their own and put it in place with SetModuleResources.
function(fernwick_resources target)
  cmake_parse_arguments(R "" "SCRIPT;SYMBOL" "" ${ARGN})
  get_filename_component(script ${R_SCRIPT} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND rcc ${script} ${out} ${R_SYMBOL} ${out}.d
    DEPENDS rcc ${script}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${R_SCRIPT}")
  add_library(${target} OBJECT ${out})
  target_link_libraries(${target} PUBLIC fw_kernel)
endfunction()
