# In a cross build the font converters and the icon drawer must still run on the build machine:
# they are built here, with the host's compiler, as a separate project, and imported under the
# names the rules that run them use (hydral_psf_to_cpp, hydral_hershey_to_fnt, hydral_make_icons).
include(ExternalProject)

set(host_tools_dir ${PROJECT_BINARY_DIR}/host-tools)
set(host_tools hydral_psf_to_cpp hydral_hershey_to_fnt hydral_make_icons)
set(host_tool_paths)
foreach(tool ${host_tools})
  list(APPEND host_tool_paths ${host_tools_dir}/tools/${tool})
endforeach()

# The host project must not see the cross toolchain: it gets the generator and a build type only.
ExternalProject_Add(hydral_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${host_tools_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_BYPRODUCTS ${host_tool_paths}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

foreach(tool ${host_tools})
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_tools_dir}/tools/${tool})
  add_dependencies(${tool} hydral_host_tools)
endforeach()
