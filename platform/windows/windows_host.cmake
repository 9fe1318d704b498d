# The stand-in host as a DLL: Vyn.dll, the name under which the module loads the host's framework.
file(GLOB VELMORA_SOURCES CONFIGURE_DEPENDS ${ROOT}/platform/velmora/src/*.cpp)
add_library(vyn SHARED ${VELMORA_SOURCES})
set_target_properties(vyn PROPERTIES PREFIX "" OUTPUT_NAME Vyn)
target_link_libraries(vyn PRIVATE owl ${WIN_LIBS})
target_link_options(vyn PRIVATE -Wl,--export-all-symbols -Wl,--exclude-libs,ALL)
