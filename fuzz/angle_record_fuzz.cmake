avz_fuzz_target(angle_record_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/angle_record_fuzz.cpp DEPS avz_tools)
