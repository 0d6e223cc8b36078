# `cmake --build BUILD --target tidy`: clang-tidy (.clang-tidy) over every
# source file of the tree that this build compiles. Never part of a build of
# its own accord: on two cores it takes longer than the whole build.
find_program(FOLIVEX_RUN_CLANG_TIDY NAMES run-clang-tidy run-clang-tidy-14)
if(FOLIVEX_RUN_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
  string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" sourceDir "${PROJECT_SOURCE_DIR}")
  add_custom_target(tidy
    COMMAND ${FOLIVEX_RUN_CLANG_TIDY} -quiet -p ${CMAKE_BINARY_DIR}
            "^${sourceDir}/(app|dib|jpeg|host|platform|fuzz|tests|bench|tools)/"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "clang-tidy over the tree"
    VERBATIM)
else()
  add_custom_target(tidy
    COMMAND ${CMAKE_COMMAND} -E echo
            "tidy needs run-clang-tidy (Debian: clang-tidy; scripts/setup.sh --ci installs it) and a build configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON (every preset)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
