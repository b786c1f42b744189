avz_fuzz_target(fuzz_srec SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_srec.cpp DEPS avz_firmware)
