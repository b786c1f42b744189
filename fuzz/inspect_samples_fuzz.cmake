avz_fuzz_target(inspect_samples_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/inspect_samples_fuzz.cpp DEPS avz_sim)
