# Helpers that keep every subsystem target built the same way.

# station_library(NAME <target> SOURCES ... PUBLIC_DEPS ... PRIVATE_DEPS ...)
function(station_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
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
