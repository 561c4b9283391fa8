target_link_libraries(bench_params PRIVATE tvframework testsupport_firebird Qt6::Xml)
