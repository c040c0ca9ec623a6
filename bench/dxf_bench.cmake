# dxflib, measured side by side with the platform's reader and writer.
find_path(DXFLIB_INCLUDE_DIR dl_dxf.h PATH_SUFFIXES dxflib)
find_library(DXFLIB_LIBRARY dxflib)
if(DXFLIB_INCLUDE_DIR AND DXFLIB_LIBRARY)
  target_include_directories(${BENCH_TARGET} SYSTEM PRIVATE ${DXFLIB_INCLUDE_DIR})
  target_link_libraries(${BENCH_TARGET} PRIVATE ${DXFLIB_LIBRARY})
else()
  set_target_properties(${BENCH_TARGET} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
