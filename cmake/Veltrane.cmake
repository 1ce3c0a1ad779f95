# Each folder is one library made of the .cpp files it holds, so adding a class is adding its files.
#   veltrane_library(NAME DIR DEPS...)   -> static library veltrane_<NAME>
#   veltrane_test(NAME DIR DEPS...)      -> test executable <NAME>_tests, registered with CTest
function(veltrane_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    add_library(veltrane_${name} INTERFACE)
    target_include_directories(veltrane_${name} INTERFACE ${CMAKE_SOURCE_DIR}/Sources ${VELTRANE_GENERATED_DIR})
    target_link_libraries(veltrane_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(veltrane_${name} STATIC ${sources})
  target_include_directories(veltrane_${name} PUBLIC ${CMAKE_SOURCE_DIR}/Sources ${CMAKE_SOURCE_DIR} ${VELTRANE_GENERATED_DIR})
  target_link_libraries(veltrane_${name} PUBLIC ${ARGN})
endfunction()

function(veltrane_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/Tests ${CMAKE_SOURCE_DIR}/Sources ${VELTRANE_GENERATED_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} veltrane_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  # Parameterised tests are named by their case names, not by a dump of their values' bytes. An
  # instrumented test runs several times slower, and beside the next tree's build.
  set(timeout 300)
  if(VELTRANE_SANITIZE OR VELTRANE_TSAN)
    set(timeout 900)
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT ${timeout})
endfunction()
