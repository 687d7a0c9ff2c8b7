# Shared build rules. Modules are laid out by convention so that adding a file needs no
# CMake edit:
#   <module>/*.cpp          pure code: no Windows header, built in both builds
#   <module>/win/*.cpp      OS shells: Windows build only
#   <module>/native/*.cpp   stand-ins for OS calls: native build only
#
# One library per layer, lowest first. A layer may include its own folders and those of the
# layers before it, nothing above: each library compiles against an include view (a folder of
# symbolic links made at configure time) that holds only those folders, so a wrong-way include
# does not compile. Tests, tools and the program entries see the whole tree.
set(ENGINE_LAYERS util platform core sound graphics savedata script screens app)
set(ENGINE_LAYER_DIRS_util platform/util core/util)
foreach(_l IN ITEMS platform core sound graphics savedata script screens app)
  set(ENGINE_LAYER_DIRS_${_l} ${_l})
endforeach()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Sources are UTF-8; the program's narrow texts are Shift-JIS.
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -ffp-contract=off)

if(ENGINE_WINDOWS)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  # The 64-bit Windows stack is only 16-byte aligned, which the compiler's aligned spills of
  # 32-byte vector registers (the AVX2 rows) assume otherwise; unaligned moves are as fast.
  add_compile_options(-Wa,-muse-unaligned-vector-move)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(ENGINE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(ENGINE_SANITIZE STREQUAL "THREAD")
  # ThreadSanitizer cannot share a tree with AddressSanitizer: test.sh builds it in its own.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(ENGINE_SANITIZE)
  # float-cast-overflow is not part of "undefined": an out-of-range float-to-integer cast fails.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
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

# The include view of a layer: links to the folders of that layer and the layers below. Made
# afresh at every configure (rm does not follow the links).
function(_engine_view layer out)
  set(view "${CMAKE_BINARY_DIR}/include_views/${layer}")
  execute_process(COMMAND rm -rf "${view}")
  file(MAKE_DIRECTORY "${view}")
  set(dirs)
  foreach(l IN LISTS ENGINE_LAYERS)
    list(APPEND dirs ${ENGINE_LAYER_DIRS_${l}})
    if(l STREQUAL layer)
      break()
    endif()
  endforeach()
  # A folder replaces the links made for its subfolders (platform after platform/util).
  foreach(d IN LISTS dirs)
    if(IS_DIRECTORY "${view}/${d}" AND NOT IS_SYMLINK "${view}/${d}")
      execute_process(COMMAND rm -rf "${view}/${d}")
    endif()
    get_filename_component(parent "${view}/${d}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${d}" "${view}/${d}" SYMBOLIC)
  endforeach()
  set(${out} "${view}" PARENT_SCOPE)
endfunction()

function(_engine_library name view)
  # ARGN: folders relative to the tree root; view: the include view it compiles against.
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
  target_include_directories(${name} PRIVATE "${view}")
endfunction()

function(engine_add_modules)
  set(libs)
  foreach(l IN LISTS ENGINE_LAYERS)
    _engine_view(${l} view)
    if(l STREQUAL "util")
      set(name util)
    else()
      set(name engine_${l})
    endif()
    _engine_library(${name} "${view}" ${ENGINE_LAYER_DIRS_${l}})
    list(APPEND libs ${name})
  endforeach()
  target_link_libraries(util PUBLIC Threads::Threads)
  target_link_libraries(engine_platform PUBLIC engine_zlib)
  target_link_libraries(engine_sound PUBLIC engine_vorbis)

  # The install tool sees itself and the utility layer.
  set(ENGINE_LAYER_DIRS_installer installer)
  set(ENGINE_LAYERS util installer)
  _engine_view(installer view)
  _engine_library(installer_lib "${view}" installer)

  # The engine's layers, top first: the order a static link wants.
  list(REMOVE_ITEM libs util)
  list(REVERSE libs)
  set(ENGINE_MODULE_LIBS ${libs} PARENT_SCOPE)

  if(ENGINE_WINDOWS)
    target_link_libraries(engine_app PUBLIC
      dinput8 dsound dxguid strmiids ole32 oleaut32 uuid winmm gdi32 user32 shell32 comctl32 advapi32 version)
    target_link_libraries(installer_lib PUBLIC shell32 ole32 comctl32 advapi32 user32 gdi32)
    target_link_libraries(util PUBLIC shell32 ole32 user32 kernel32 winmm)
  endif()
endfunction()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# engine_link(target lib...): links the libraries as one group, since the tools' and tests'
# libraries and the engine's call each other; the engine's layers alone never need a higher
# one (the layers_link test); `engine_lib` stands for them. The target sees the whole tree.
function(engine_link target)
  set(libs)
  foreach(lib IN LISTS ARGN)
    if(lib STREQUAL "engine_lib")
      list(APPEND libs ${ENGINE_MODULE_LIBS})
    else()
      list(APPEND libs ${lib})
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${libs}>")
  foreach(lib IN LISTS libs)
    get_target_property(_deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      target_link_libraries(${target} PRIVATE ${_deps})
    endif()
  endforeach()
endfunction()
