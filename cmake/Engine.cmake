# Shared build rules. Modules are laid out by convention so that adding a file needs no
# CMake edit:
#   <module>/*.cpp          pure code: no Windows header, built in both builds
#   <module>/win/*.cpp      OS shells: Windows build only
#   <module>/native/*.cpp   stand-ins for OS calls: native build only
# platform/util and core/util form the utility library `util` that both programs link.

set(ENGINE_MODULES platform core graphics sound savedata script screens app)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Sources are UTF-8; the program's narrow texts are Shift-JIS.
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -ffp-contract=off)

if(ENGINE_WINDOWS)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(ENGINE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(ENGINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# zlib for both builds. Windows takes the static archive, so that no program imports a
# zlib1.dll, which no Windows has.
find_package(ZLIB REQUIRED)
add_library(engine_zlib INTERFACE)
if(ENGINE_WINDOWS)
  find_library(ENGINE_ZLIB_STATIC NAMES libz.a REQUIRED)
  target_include_directories(engine_zlib INTERFACE ${ZLIB_INCLUDE_DIRS})
  target_link_libraries(engine_zlib INTERFACE ${ENGINE_ZLIB_STATIC})
else()
  target_link_libraries(engine_zlib INTERFACE ZLIB::ZLIB)
endif()

# Ogg Vorbis: Debian's packages natively, the cross-built cache for Windows.
if(ENGINE_WINDOWS)
  set(_mingw "${ENGINE_DEPS_DIR}/mingw")
  add_library(engine_vorbis INTERFACE)
  target_include_directories(engine_vorbis INTERFACE "${_mingw}/include")
  target_link_libraries(engine_vorbis INTERFACE
    "${_mingw}/lib/libvorbisfile.a" "${_mingw}/lib/libvorbis.a" "${_mingw}/lib/libogg.a")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
  add_library(engine_vorbis INTERFACE)
  target_link_libraries(engine_vorbis INTERFACE PkgConfig::VORBIS)
endif()

function(_engine_glob out)
  set(files)
  foreach(pattern IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${pattern}")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(_engine_library name)
  # ARGN: glob patterns relative to the tree root.
  set(pure)
  set(win)
  set(native)
  foreach(dir IN LISTS ARGN)
    _engine_glob(p "${dir}/*.cpp")
    _engine_glob(w "${dir}/win/*.cpp")
    _engine_glob(n "${dir}/native/*.cpp")
    list(APPEND pure ${p})
    list(APPEND win ${w})
    list(APPEND native ${n})
  endforeach()
  set(srcs ${pure})
  if(ENGINE_WINDOWS)
    list(APPEND srcs ${win})
  else()
    list(APPEND srcs ${native})
  endif()
  if(NOT srcs)
    set(stub "${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp")
    file(WRITE "${stub}" "// empty library\n")
    set(srcs "${stub}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

function(engine_add_modules)
  _engine_library(util platform/util core/util)
  target_link_libraries(util PUBLIC Threads::Threads)

  set(dirs)
  foreach(m IN LISTS ENGINE_MODULES)
    list(APPEND dirs ${m})
  endforeach()
  _engine_library(engine_lib ${dirs})
  target_link_libraries(engine_lib PUBLIC util engine_zlib engine_vorbis)

  _engine_library(installer_lib installer)
  target_link_libraries(installer_lib PUBLIC util)

  if(ENGINE_WINDOWS)
    target_link_libraries(engine_lib PUBLIC
      dinput8 dsound dxguid strmiids ole32 oleaut32 uuid winmm gdi32 user32 shell32 comctl32 advapi32 version)
    target_link_libraries(installer_lib PUBLIC shell32 ole32 comctl32 advapi32 user32 gdi32)
    target_link_libraries(util PUBLIC shell32 ole32 user32 kernel32 winmm)
  endif()
endfunction()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# engine_link(target lib...): links libraries that may call each other (pure code calling
# OS shells and back) as one group.
function(engine_link target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${ARGN}>")
  foreach(lib IN LISTS ARGN)
    get_target_property(_deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      target_link_libraries(${target} PRIVATE ${_deps})
    endif()
  endforeach()
endfunction()
