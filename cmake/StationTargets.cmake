# Helpers that keep every subsystem target built the same way.

# The include layers, checked on the sources before anything is compiled:
# every station library depends on this target, so a build that would cross
# a layer fails (tests/layering/check-layers.sh says which include and why).
if(NOT TARGET station_layer_check)
  add_custom_target(station_layer_check
    COMMAND ${PROJECT_SOURCE_DIR}/tests/layering/check-layers.sh ${PROJECT_SOURCE_DIR}
    COMMENT "Checking the layers of the sources"
    VERBATIM)
endif()

# station_library(NAME <target> SOURCES ... PUBLIC_DEPS ... PRIVATE_DEPS ...)
function(station_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  add_dependencies(${A_NAME} station_layer_check)
  target_compile_definitions(${A_NAME} PUBLIC
    STATION_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    STATION_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    STATION_VERSION_PATCH=${PROJECT_VERSION_PATCH})
endfunction()

# station_test(NAME <exe> [WIDGETS] SOURCES ... DEPS ...): a GoogleTest executable whose
# tests CTest discovers one by one. Widget tests run on the offscreen platform.
function(station_test)
  cmake_parse_arguments(A "WIDGETS" "NAME;TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} station_test_support GTest::gtest GTest::gmock)
  if(A_WIDGETS)
    target_link_libraries(${A_NAME} PRIVATE station_test_main_widgets)
  else()
    target_link_libraries(${A_NAME} PRIVATE station_test_main_core)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  gtest_discover_tests(${A_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The station targets (and Qt modules) a target links, directly or through
# another station target, into the variable named by out_var.
function(station_reached_libraries target out_var)
  set(queue ${target})
  set(seen)
  set(reached)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib ${libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib MATCHES "^(station_|Qt6::)" AND NOT lib IN_LIST reached)
        list(APPEND reached "${lib}<-${current}")
      endif()
      if(lib MATCHES "^station_")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${reached} PARENT_SCOPE)
endfunction()

# station_check_not_linking(<target> <regex> <why>): the configuration fails
# when target links a library matching regex, directly or through another.
function(station_check_not_linking target regex why)
  if(NOT TARGET ${target})
    return()
  endif()
  station_reached_libraries(${target} reached)
  foreach(entry ${reached})
    string(REGEX MATCH "^[^<]+" lib "${entry}")
    string(REGEX REPLACE "^[^<]+<-" "" through "${entry}")
    if(lib MATCHES "${regex}")
      message(FATAL_ERROR "${target} links ${lib} through ${through}: ${why}")
    endif()
  endforeach()
endfunction()

# Logic targets run without a window: they must not link widgets or painting,
# nor any station window target, directly or through another station target.
function(station_check_logic_targets)
  foreach(target ${ARGN})
    station_check_not_linking(${target} "^Qt6::(Widgets|Gui)$" "a logic target has no windows")
    station_check_not_linking(${target} "^station_.*_widgets$" "a logic target has no windows")
  endforeach()
endfunction()

# The core and the rendering engine lie below the DICOM toolkit.
function(station_check_below_toolkit)
  foreach(target ${ARGN})
    station_check_not_linking(${target} "^station_toolkit" "it lies below the DICOM toolkit")
  endforeach()
endfunction()
