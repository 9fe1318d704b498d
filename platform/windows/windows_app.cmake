# velmora.exe: the host program, its session commands unchanged, driving the session over real Win32 (the
# session driver in host_program/ stands in for the Linux stand-in's test interface: real timers and waiting,
# SendInput, hooks that answer the prompts, PrintWindow pictures). It loads tirova.dll from its own folder.
file(GLOB DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host_program/src/*.cpp)
# PNG chunks carry the CRC-32 the host's document file uses: the same code, built in.
add_library(session_driver STATIC ${DRIVER_SOURCES} ${ROOT}/platform/velmora/src/crc32.cpp)
target_include_directories(session_driver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/host_program/include)
target_include_directories(session_driver PRIVATE ${ROOT}/platform/velmora/src)
target_link_libraries(session_driver PUBLIC ${WIN_LIBS})

set(APP ${ROOT}/app)
add_executable(velmora ${APP}/main.cpp ${APP}/session.cpp ${APP}/script_engine.cpp ${APP}/script_helpers.cpp
                       ${APP}/session_commands.cpp ${APP}/analysis_commands.cpp ${APP}/analysis_view_commands.cpp
                       ${APP}/dialog_commands.cpp ${APP}/table_view_commands.cpp ${APP}/results_view_commands.cpp
                       ${APP}/recording_summary.cpp ${APP}/selftest_command.cpp)
target_compile_definitions(velmora PRIVATE VELMORA_DEFAULT_MODULE="tirova.dll")
target_link_libraries(velmora PRIVATE session_driver vyn owl ${WIN_LIBS})
add_dependencies(velmora tirova)
# GCC 12's -O3 reports a false overlap in std::string's concatenation (its bug 105329) in the demo's script text.
target_compile_options(velmora PRIVATE -Wno-restrict)
