# BASIC programs: the translator, and add_basic_program(name file.bas [CONSOLE]), which
# translates the file at build time and builds it against the runtime.
file(GLOB HOWL_TRANSLATOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/translator/*.cpp)
list(FILTER HOWL_TRANSLATOR_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(howltranslator STATIC ${HOWL_TRANSLATOR_SOURCES})
target_include_directories(howltranslator PUBLIC ${CMAKE_SOURCE_DIR}/src/translator)
add_executable(basic_translate ${CMAKE_SOURCE_DIR}/src/translator/main.cpp)
target_link_libraries(basic_translate PRIVATE howltranslator)

# ABOUT text: the program's one-line description for -h. LIBRARY lib: the module is also
# built alone (no main) as the static library lib, for tests that drive it.
function(add_basic_program name source)
  cmake_parse_arguments(BASIC "CONSOLE" "ABOUT;LIBRARY" "" ${ARGN})
  get_filename_component(source_path ${source} ABSOLUTE)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}.basic.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND basic_translate ${source_path} -o ${generated}
    DEPENDS basic_translate ${source_path}
    COMMENT "Translating ${source}")
  add_executable(${name} ${generated})
  target_link_libraries(${name} PRIVATE howlrt)
  target_compile_options(${name} PRIVATE ${HOWL_LTO})
  target_link_options(${name} PRIVATE ${HOWL_LTO})
  if(BASIC_CONSOLE)
    target_compile_definitions(${name} PRIVATE HOWL_CONSOLE)
  endif()
  if(BASIC_ABOUT)
    target_compile_definitions(${name} PRIVATE "HOWL_ABOUT=\"${BASIC_ABOUT}\"")
  endif()
  if(BASIC_LIBRARY)
    add_library(${BASIC_LIBRARY} STATIC ${generated})
    target_link_libraries(${BASIC_LIBRARY} PUBLIC howlrt)
    target_compile_definitions(${BASIC_LIBRARY} PRIVATE HOWL_MODULE_ONLY)
  endif()
endfunction()

# The compute benchmark's translated half (tools/bench_basic.sh compares it with the module
# written by hand, bench_compute_hand).
add_basic_program(bench_compute_basic ${CMAKE_SOURCE_DIR}/tools/bench_compute.bas CONSOLE)
