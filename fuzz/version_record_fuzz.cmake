avz_fuzz_target(version_record_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_record_fuzz.cpp DEPS avz_sensor)
