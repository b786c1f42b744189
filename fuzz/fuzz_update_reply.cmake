avz_fuzz_target(fuzz_update_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_update_reply.cpp DEPS avz_firmware)
