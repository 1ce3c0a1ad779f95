# The bench starts the built server binary.
add_dependencies(bench_DevServerLoad veltrane-devserver)
