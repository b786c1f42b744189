avz_fuzz_target(io_report_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/io_report_fuzz.cpp DEPS avz_link)
