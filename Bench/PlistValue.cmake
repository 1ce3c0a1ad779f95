target_link_libraries(bench_PlistValue PRIVATE PkgConfig::PLIST)
