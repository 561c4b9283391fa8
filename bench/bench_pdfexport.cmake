target_link_libraries(bench_pdfexport PRIVATE tvexportcore)
# The bare writer's own program, started by the whole-process case.
add_executable(bench_barepdf BarePdfMain.cpp)
target_compile_options(bench_barepdf PRIVATE ${TERVALIS_WARNINGS})
target_include_directories(bench_barepdf PRIVATE "${PROJECT_SOURCE_DIR}")
target_compile_definitions(bench_pdfexport PRIVATE BENCH_BARE_PDF="$<TARGET_FILE:bench_barepdf>")
add_dependencies(bench_pdfexport bench_barepdf)
