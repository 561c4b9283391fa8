target_link_libraries(bench_startup PRIVATE tvgrading)
add_dependencies(bench_startup imagelib)
target_compile_definitions(bench_startup PRIVATE TERVALIS_IMAGE_LIBRARY="${TERVALIS_IMAGE_LIBRARY}"
  TERVALIS_SAMPLES="${PROJECT_SOURCE_DIR}/samples")
