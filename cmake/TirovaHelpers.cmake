# Shared build helpers.

# Adds each listed subdirectory that has a CMakeLists.txt, so folders can land one at a time.
function(tirova_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A static library of module code: hidden visibility (the module exports only its entry points) and
# position-independent, so it links into libtirova.so as well as straight into unit tests.
function(tirova_module_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY TIROVA_MODULE_LIBRARIES ${name})
endfunction()

# One GoogleTest executable registered with ctest under a folder label.
#   tirova_add_gtest(NAME <name> LABEL <label> SOURCES <files...> LIBS <targets...>)
function(tirova_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                                            ENVIRONMENT "TIROVA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()
include(TirovaResources)
