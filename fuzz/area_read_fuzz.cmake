avz_fuzz_target(area_read_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/area_read_fuzz.cpp DEPS avz_areas avz_sensor)
