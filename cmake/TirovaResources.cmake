# Resource scripts compiled into a target.
#   tirova_add_resources(<target> <file.rc> [more .rc])
# Runs qor_rc over the scripts (each #include and file path relative to its script's folder, then the Win32
# stand-in's headers) and adds the generated source to the target. The generated tables register at static
# initialisation under the module the target ends up in, so use an executable, a shared library or an OBJECT
# library (a static archive would drop them).
function(tirova_add_resources target)
  if(NOT ARGN)
    message(FATAL_ERROR "tirova_add_resources(${target}): no resource scripts")
  endif()
  set(scripts)
  foreach(rc IN LISTS ARGN)
    get_filename_component(path ${rc} ABSOLUTE)
    list(APPEND scripts ${path})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND qor_rc -I ${PROJECT_SOURCE_DIR}/platform/win32/include -o ${output} --depfile ${output}.d ${scripts}
    DEPENDS qor_rc ${scripts}
    DEPFILE ${output}.d
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_link_libraries(${target} PRIVATE win32)
endfunction()
