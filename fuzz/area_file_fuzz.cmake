avz_fuzz_target(area_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/area_file_fuzz.cpp DEPS avz_areas)
