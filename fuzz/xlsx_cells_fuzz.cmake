avz_fuzz_target(xlsx_cells_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/xlsx_cells_fuzz.cpp DEPS avz_sheet)
