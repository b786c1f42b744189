avz_fuzz_target(fuzz_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image.cpp DEPS avz_firmware)
