target_link_libraries(bench_gradesheet PRIVATE tvgrading tvreportmgmt tvdemoschool Qt6::Widgets)
