# base/font.dat, atlases rendered from IPAGothic by fontatlas and packed as zlib blobs:
#   entry 0  system font: 16-pixel cells, all ranges, no advance table
#   entry 1  message text: 24-pixel cells, all ranges, with an advance table
#   entry 2  message ruby: 12-pixel cells, ranges 0 to 2 (ASCII, half-width kana, symbols
#            and kana), with an advance table
set(DEMO_FONT_FACE "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf" CACHE FILEPATH
    "TrueType font the demo's atlases are rendered from")
set(_font_work "${CMAKE_CURRENT_BINARY_DIR}/font")
file(MAKE_DIRECTORY "${_font_work}")
set(_font_system "${_font_work}/system16.atlas")
set(_font_msg "${_font_work}/message24.atlas")
set(_font_ruby "${_font_work}/ruby12.atlas")
set(_font_out "${DEMO_BASE}/font.dat")
add_custom_command(OUTPUT "${_font_system}" "${_font_msg}" "${_font_ruby}"
  COMMAND "${DEMO_TOOLS}/fontatlas" "${DEMO_FONT_FACE}" "${_font_system}" --cell 16
  COMMAND "${DEMO_TOOLS}/fontatlas" "${DEMO_FONT_FACE}" "${_font_msg}" --cell 24 --advances
  COMMAND "${DEMO_TOOLS}/fontatlas" "${DEMO_FONT_FACE}" "${_font_ruby}" --cell 12 --ranges 0x7 --advances
  DEPENDS fontatlas "${DEMO_FONT_FACE}"
  COMMENT "Rendering the demo font atlases" VERBATIM)
add_custom_command(OUTPUT "${_font_out}"
  COMMAND "${DEMO_TOOLS}/datpack" "${_font_out}" --zlib "${_font_system}" "${_font_msg}" "${_font_ruby}"
  DEPENDS datpack "${_font_system}" "${_font_msg}" "${_font_ruby}"
  COMMENT "Packing the demo font atlases" VERBATIM)
add_custom_target(demo_font DEPENDS "${_font_out}")
add_dependencies(demo_content demo_font)
