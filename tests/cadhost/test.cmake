# The test module that the console host loads in these tests.
if(TEST_E2E)
  add_library(cadhost_testmod MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/testmod.cpp)
  set_target_properties(cadhost_testmod PROPERTIES PREFIX "")
  target_link_libraries(cadhost_testmod PRIVATE gcplatform)
  add_dependencies(${TEST_TARGET} cadhost_testmod)
  target_compile_definitions(${TEST_TARGET} PRIVATE
    CADHOST_TESTMOD="$<TARGET_FILE:cadhost_testmod>"
    EDFX_SOURCE_DIR_FOR_TESTS="${PROJECT_SOURCE_DIR}")
endif()
# The plot is also tested in-process, on entities made by the tests.
target_sources(${TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/platform/cadhost/svg_plot.cpp
  ${PROJECT_SOURCE_DIR}/platform/cadhost/terminal_keys.cpp)
