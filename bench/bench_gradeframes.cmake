target_link_libraries(bench_gradeframes PRIVATE tvgrading testsupport_school)
target_compile_definitions(bench_gradeframes PRIVATE TERVALIS_DEMO_SCHOOL="${PROJECT_SOURCE_DIR}/samples/school"
                                                     TERVALIS_IMAGE_LIBRARY="${TERVALIS_IMAGE_LIBRARY}")
add_dependencies(bench_gradeframes imagelib)
