# base/config.dat from the readable description in demo/config/.
set(_cfg_src "${CMAKE_CURRENT_SOURCE_DIR}/config/config.txt")
set(_cfg_out "${DEMO_BASE}/config.dat")
add_custom_command(OUTPUT "${_cfg_out}"
  COMMAND "${DEMO_TOOLS}/cfgwrite" "${_cfg_src}" "${_cfg_out}"
  DEPENDS cfgwrite "${_cfg_src}"
  COMMENT "Writing the demo configuration")
add_custom_target(demo_config DEPENDS "${_cfg_out}")
add_dependencies(demo_content demo_config)
