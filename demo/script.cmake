# base/script.dat from the script sources in demo/script/: entry i is the i-th source in file
# name order, so the names begin with the entry number (00_, 01_, ...).
file(GLOB _script_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/script/*.s")
list(SORT _script_srcs)
set(_script_out "${DEMO_BASE}/script.dat")
add_custom_command(OUTPUT "${_script_out}"
  COMMAND "${DEMO_TOOLS}/sasm" pack "${_script_out}" ${_script_srcs}
  DEPENDS sasm ${_script_srcs}
  COMMENT "Assembling the demo scripts")
add_custom_target(demo_script DEPENDS "${_script_out}")
add_dependencies(demo_content demo_script)
