# Each module includes a third-party library's headers only when it links
# that library itself (ish_module_links in engine/, kits/ and game/
# CMakeLists.txt). Headers found through a library's own include folder
# (SDL, Bullet) fail to compile anywhere else; for those that live in the
# system's include folder (GL, SQLite, the HTTP client, ...) this check stops
# the configure instead, naming the file and the library:
#   engine/core/Engine.cpp includes <sqlite3.h>, but ish_engine_core does not
#   link SQLite::SQLite3 (add it to its ish_module_links, if it should)

# What #include <...> names, and the library it belongs to (first match).
set(ish_header_patterns
  "^(SDL2/)?SDL_mixer\\.h$" "^(SDL2/)?SDL_ttf\\.h$" "^(SDL2/)?SDL[_a-z0-9]*\\.h$"
  "^(bt[A-Z]|BulletCollision/|BulletDynamics/|LinearMath/)" "^epoxy/" "^sqlite3\\.h$" "^httplib\\.h$"
  "^fontconfig/" "^spdlog/" "^CLI/" "^stb_")
set(ish_header_libraries
  SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf SDL2::SDL2
  ish_bullet PkgConfig::EPOXY SQLite::SQLite3 PkgConfig::HTTPLIB
  PkgConfig::FONTCONFIG spdlog::spdlog CLI11::CLI11 ish_stb)

function(ish_check_layers)
  foreach(module ${ARGN})
    get_property(dir GLOBAL PROPERTY ISH_DIR_${module})
    get_property(uses GLOBAL PROPERTY ISH_USES_${module})
    if(NOT dir)
      continue()
    endif()
    file(GLOB_RECURSE files ${dir}/*.h ${dir}/*.cpp)
    # A loadable/ folder is checked as the shared object it builds.
    if(NOT dir MATCHES "/loadable$")
      list(FILTER files EXCLUDE REGEX "/loadable/")
    endif()
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
        set(i 0)
        foreach(pattern ${ish_header_patterns})
          if(header MATCHES "${pattern}")
            list(GET ish_header_libraries ${i} library)
            if(NOT library IN_LIST uses)
              file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${file})
              message(FATAL_ERROR "${where} includes <${header}>, but ${module} does not link ${library} "
                                  "(add it to its ish_module_links, if it should)")
            endif()
            break()
          endif()
          math(EXPR i "${i} + 1")
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endfunction()
