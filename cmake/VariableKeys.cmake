# Writes the key of every model variable, derived from the name constants of the variable
# catalogue (kMeanArterialPressure gives "mean_arterial_pressure"), as initialisers
# {kMeanArterialPressure, "mean_arterial_pressure"}, so the compiler checks each one against the
# header. The two counts are constants of the same form but name no variable.
function(hydral_variable_keys header output)
  file(STRINGS ${header} lines REGEX "^inline constexpr int k[A-Za-z0-9]+ = [0-9]+;")
  set(entries "")
  foreach(line ${lines})
    string(REGEX REPLACE "^inline constexpr int (k[A-Za-z0-9]+) = .*" "\\1" constant "${line}")
    if(constant STREQUAL "kVariableCount" OR constant STREQUAL "kFactorCount")
      continue()
    endif()
    string(SUBSTRING ${constant} 1 -1 words)
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" words "${words}")
    string(TOLOWER "${words}" key)
    string(APPEND entries "    {${constant}, \"${key}\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${entries}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
