# base/opening.avi, the demo's movie, a loose file beside the archives that a script plays by
# name: three seconds of GStreamer's colour-bar test pattern, 320 x 240 Motion JPEG at 30 frames
# a second, with a quiet stereo tone. Made only when gst-launch-1.0 is installed.
find_program(DEMO_GST_LAUNCH gst-launch-1.0)
if(DEMO_GST_LAUNCH)
  set(_mov_out "${DEMO_BASE}/opening.avi")
  add_custom_command(OUTPUT "${_mov_out}"
    COMMAND "${DEMO_GST_LAUNCH}" -q avimux name=mux ! filesink "location=${_mov_out}"
            videotestsrc num-buffers=90 ! video/x-raw,width=320,height=240,framerate=30/1 ! jpegenc ! mux.
            audiotestsrc num-buffers=130 volume=0.2 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! mux.
    COMMENT "Writing the demo movie" VERBATIM)
  add_custom_target(demo_movie DEPENDS "${_mov_out}")
  add_dependencies(demo_content demo_movie)
else()
  message(STATUS "demo: gst-launch-1.0 not found, no demo movie")
endif()
