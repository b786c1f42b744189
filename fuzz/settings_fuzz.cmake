avz_fuzz_target(settings_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp DEPS avz_appcore avz_view avz_sensor)
