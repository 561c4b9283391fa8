target_link_libraries(bench_params PRIVATE tvframework Qt6::Xml)
