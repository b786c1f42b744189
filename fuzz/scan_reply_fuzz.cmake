avz_fuzz_target(scan_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_reply_fuzz.cpp DEPS avz_link avz_sensor)
