# The layer check of the module's folders, run on the tree and on small made-up trees.
if(TEST_E2E)
  list(JOIN EDFX_LAYER_CHECK_ARGS " " _layers)
  target_compile_definitions(${TEST_TARGET} PRIVATE
    EDFX_LAYER_CHECK_SCRIPT="${PROJECT_SOURCE_DIR}/cmake/check_module_layers.py"
    EDFX_LAYER_CHECK_ARGS="${_layers}")
  # The benchmark summary of ./dev bench, run on small made-up result folders.
  target_compile_definitions(${TEST_TARGET} PRIVATE EDFX_BENCH_SUMMARY="${PROJECT_SOURCE_DIR}/bench/summary.py")
endif()
