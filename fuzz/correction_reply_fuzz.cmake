avz_fuzz_target(correction_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/correction_reply_fuzz.cpp DEPS avz_tools)
