avz_fuzz_target(capture_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_reply_fuzz.cpp DEPS avz_tools)
