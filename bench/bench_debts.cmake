target_link_libraries(bench_debts PRIVATE tvgrading tvdemoschool)
target_compile_definitions(bench_debts PRIVATE TERVALIS_IMAGE_LIBRARY="${TERVALIS_IMAGE_LIBRARY}")
add_dependencies(bench_debts imagelib)
