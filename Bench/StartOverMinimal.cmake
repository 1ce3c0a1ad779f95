target_link_libraries(bench_StartOverMinimal PRIVATE veltrane_shell veltrane_render veltrane_kit)
# The anchor names every library the app names (no --as-needed), so it loads the same shared objects.
add_executable(bench_minimal_first_frame ${CMAKE_CURRENT_SOURCE_DIR}/Anchors/MinimalFirstFrame.cpp)
target_link_libraries(bench_minimal_first_frame PRIVATE -Wl,--no-as-needed veltrane_shell veltrane_render veltrane_kit
  veltrane_core veltrane_platform CLI11::CLI11 PkgConfig::PANGOCAIRO)
add_dependencies(bench_StartOverMinimal bench_minimal_first_frame)
if(TARGET veltrane)
  add_dependencies(bench_StartOverMinimal veltrane)
endif()
