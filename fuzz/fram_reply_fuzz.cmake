avz_fuzz_target(fram_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/fram_reply_fuzz.cpp DEPS avz_tools)
