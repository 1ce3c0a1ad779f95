target_link_libraries(bench_ContactsScale PRIVATE veltrane_contacts PkgConfig::PLIST SQLite::SQLite3)
add_dependencies(bench_ContactsScale veltrane-cli veltrane-devserver)
