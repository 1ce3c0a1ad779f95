target_link_libraries(bench_ShellStartup PRIVATE veltrane_shell veltrane_render veltrane_kit)
if(TARGET veltrane)
  add_dependencies(bench_ShellStartup veltrane)
endif()
