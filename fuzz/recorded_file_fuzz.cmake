avz_fuzz_target(recorded_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorded_file_fuzz.cpp DEPS avz_record avz_sensor)
