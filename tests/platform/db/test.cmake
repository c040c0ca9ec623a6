# Under AddressSanitizer: an entity read after its release must be reported.
if(EDFX_SANITIZE AND NOT TEST_E2E)
  add_executable(released_entity_read ${CMAKE_CURRENT_LIST_DIR}/fixtures/released_entity_read.cpp)
  target_link_libraries(released_entity_read PRIVATE gcplatform)
  add_test(NAME PoolUnderSanitizer.ReleasedEntityReadIsReported COMMAND released_entity_read)
  set_tests_properties(PoolUnderSanitizer.ReleasedEntityReadIsReported PROPERTIES
    PASS_REGULAR_EXPRESSION "heap-use-after-free")
endif()
