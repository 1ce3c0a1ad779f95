# The soak starts the built server binary.
add_dependencies(bench_DevServerSoak veltrane-devserver)
