# The module's tests that use no stand-in test hook, built into one Windows GoogleTest program that runs under Wine
# against the real Win32, GDI and COM (the others drive the stand-ins' test APIs and stay on Linux).
set(TIROVA_WINDOWS_TESTS
    base/array_test.cpp
    base/bin_stream_test.cpp
    base/bitset_test.cpp
    base/com_object_test.cpp
    base/format_stream_test.cpp
    base/qor_string_test.cpp
    base/utf16_test.cpp
    core/fit_result_test.cpp
    core/matrix_inverse_test.cpp
    core/sigmoid_models_test.cpp
    graph/messages_test.cpp
    host/build_version_test.cpp
    selftest/event_helper_test.cpp)
# The self-test objects' tests (selftest/unit_test_base_test.cpp, selftest_program_test.cpp) need the stand-in
# host in the process and fork; they stay on Linux.
list(TRANSFORM TIROVA_WINDOWS_TESTS PREPEND ${ROOT}/tests/)
add_executable(windows_tests ${TIROVA_WINDOWS_TESTS})
target_include_directories(windows_tests PRIVATE ${ROOT}/tests)
target_link_libraries(windows_tests PRIVATE tirova_code owl_static
                      ${TIROVA_WINDOWS_DEPS}/lib/libgmock.a ${TIROVA_WINDOWS_DEPS}/lib/libgtest_main.a
                      ${TIROVA_WINDOWS_DEPS}/lib/libgtest.a)
