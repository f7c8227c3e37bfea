# A long session in one process and a disk that fills or turns read-only under the game, both
# played by the campaign bot on a profile on disk.
add_executable(mf_soak_tests reliability/soak_test.cpp reliability/bounded_logs_test.cpp)
target_link_libraries(mf_soak_tests PRIVATE mf_campaign nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(mf_soak_tests PRIVATE MF_CONTENT_DIR="${MF_CONTENT_DIR}")
# Long runs: started early (COST), so that a run does not end on them alone.
gtest_discover_tests(mf_soak_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit COST 50)

# Mounts file systems of its own (tmpfs, an ext4 image on a loop device): skips without root,
# and is left out under node, which has no mounts.
if(NOT EMSCRIPTEN)
  add_executable(mf_disk_fault_tests reliability/disk_fault_test.cpp)
  target_link_libraries(mf_disk_fault_tests PRIVATE mf_campaign GTest::gtest_main)
  target_compile_definitions(mf_disk_fault_tests PRIVATE MF_CONTENT_DIR="${MF_CONTENT_DIR}")
  gtest_discover_tests(mf_disk_fault_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endif()

# LeakSanitizer is on for the whole run (the default of AddressSanitizer on x86-64 Linux):
# a program that leaks must be reported.
if(MF_SANITIZE)
  add_executable(mf_leak_canary reliability/leak_canary.cpp)
  add_test(NAME Sanitizers.LeakSanitizerReportsALeak COMMAND mf_leak_canary)
  # The run's own ASAN_OPTIONS hold, with the report ending in an exit instead of an abort
  # (later options win), so that the canary shows what the environment does to every test.
  set_tests_properties(Sanitizers.LeakSanitizerReportsALeak PROPERTIES
    PASS_REGULAR_EXPRESSION "LeakSanitizer: detected memory leaks"
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::abort_on_error=0" LABELS unit)
endif()
