# The program's icon drawer (tools/make_icons.cpp): a build-time helper made beside the program's
# libraries, since it draws with their kit and writes with their PNG writer.
add_executable(hydral_make_icons ${CMAKE_CURRENT_LIST_DIR}/../tools/make_icons.cpp)
target_link_libraries(hydral_make_icons PRIVATE hydral_graphics hydral_platform)
