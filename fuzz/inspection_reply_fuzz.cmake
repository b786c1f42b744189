avz_fuzz_target(inspection_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/inspection_reply_fuzz.cpp DEPS avz_tools)
