# The third-party libraries of the browser build (emcmake / emscripten), under
# the names the desktop's packages give them, so the rest of the build is the
# same for both.
#
# ISH_WEB_DEPS is the static prefix tools/web/deps.sh builds from Debian's
# source packages (SDL2, SDL2_ttf with FreeType, SDL2_mixer, Bullet, SQLite).
# The header-only libraries (glm, nlohmann-json, spdlog with fmt, CLI11, stb)
# come from the system's include folder through a folder of links to just
# those: the system's C library headers must never be seen by emcc.
set(ISH_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the web (tools/web/deps.sh)")
if(NOT EXISTS "${ISH_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "ISH_WEB_DEPS (${ISH_WEB_DEPS}) holds no web libraries: run tools/web/deps.sh")
endif()

set(ish_web_headers ${PROJECT_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${ish_web_headers})
foreach(h nlohmann glm CLI spdlog fmt stb)
  if(NOT EXISTS /usr/include/${h})
    message(FATAL_ERROR "/usr/include/${h} is missing: tools/web/packages.sh installs it")
  endif()
  file(CREATE_LINK /usr/include/${h} ${ish_web_headers}/${h} SYMBOLIC)
endforeach()

# The C++ library's missing pieces (<coroutine>, floating-point <charconv>)
# and the GL header, ahead of everything else.
set(ish_web_compat ${PROJECT_SOURCE_DIR}/engine/platform/web/include)

function(ish_web_target name)
  cmake_parse_arguments(arg "" "" "LIBS;INCLUDES;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${arg_LIBS})
    if(NOT EXISTS ${ISH_WEB_DEPS}/lib/${l})
      message(FATAL_ERROR "${ISH_WEB_DEPS}/lib/${l} is missing: run tools/web/deps.sh again")
    endif()
    list(APPEND libs ${ISH_WEB_DEPS}/lib/${l})
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${libs};${arg_LINK}"
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

ish_web_target(SDL2::SDL2 LIBS libSDL2.a
  INCLUDES ${ISH_WEB_DEPS}/include ${ISH_WEB_DEPS}/include/SDL2)
ish_web_target(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libfreetype.a LINK SDL2::SDL2)
ish_web_target(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a LINK SDL2::SDL2)
ish_web_target(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES ${ISH_WEB_DEPS}/include)
ish_web_target(ish_web_headers INCLUDES ${ish_web_headers})
foreach(t glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  ish_web_target(${t} LINK ish_web_headers)
endforeach()
ish_web_target(fmt::fmt LINK ish_web_headers DEFINES FMT_HEADER_ONLY)
ish_web_target(spdlog::spdlog LINK fmt::fmt DEFINES SPDLOG_FMT_EXTERNAL)
# No threads, GL loader, font matching or HTTP client in the browser: the
# platform layer stands in for each (engine/platform/web).
foreach(t Threads::Threads PkgConfig::EPOXY PkgConfig::FONTCONFIG PkgConfig::HTTPLIB)
  ish_web_target(${t})
endforeach()

set(BULLET_INCLUDE_DIRS ${ISH_WEB_DEPS}/include/bullet)
set(BULLET_LIBRARIES)
foreach(l BulletDynamics BulletCollision LinearMath)
  list(APPEND BULLET_LIBRARIES ${ISH_WEB_DEPS}/lib/lib${l}.a)
endforeach()
set(STB_INCLUDE_DIR ${ish_web_headers}/stb)

include_directories(BEFORE ${ish_web_compat})
# Component libraries are linked whole (their types register from static
# initialisers); CMake knows no WHOLE_ARCHIVE for emscripten's linker itself.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-Wl,--whole-archive" "<LINK_ITEM>" "-Wl,--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# Exceptions are part of the engine's rules (a missing reference stops one
# callback); emscripten turns them off unless asked.
add_compile_options(-fexceptions)
# The coroutine stand-in (web/include/coroutine) is the toolchain's
# experimental one by design; its deprecation notice says nothing about ours.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The program for the browser (and node): ironshift.js with its .wasm and the
# packed data file (the assets, and the DejaVu faces the text is drawn in),
# the page that hosts it, and ironshift-node, which runs it under node with
# the host's folders visible at their own paths (headless runs, scripts).
option(ISH_WEB_ASYNCIFY "Build the browser program with ASYNCIFY (a blocking frame loop)" OFF)
function(ish_web_program target)
  set(out ${PROJECT_BINARY_DIR}/web)
  set(fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out} SUFFIX ".js")
  set(page ${PROJECT_SOURCE_DIR}/app/web)
  # What the page may ask the running game (its report). The program links
  # ish_app already, ahead of the modules (linked again after them, a module
  # would stand twice, whole, on the link line).
  target_sources(${target} PRIVATE ${page}/WebReport.cpp)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sENVIRONMENT=web,node -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8','allocateUTF8']"
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # SDL's audio calls these runtime helpers (a file: their names hold '$').
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/runtime-functions.json
    -lidbfs.js -lnodefs.js
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  if(ISH_WEB_ASYNCIFY)
    target_link_options(${target} PRIVATE -sASYNCIFY)
  endif()
  # The data file is packed at link time: a changed asset links again.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${asset_files} ${page}/pre.js)

  add_custom_target(${target}_web ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/index.html ${page}/page.js ${out}/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/ironshift-node ${page}/ironshift-node.js ${PROJECT_BINARY_DIR}/
    DEPENDS ${target} ${page}/index.html ${page}/page.js ${page}/ironshift-node ${page}/ironshift-node.js
    COMMENT "The browser page in ${out}")
endfunction()
