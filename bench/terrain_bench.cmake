# CGAL's 2-D Delaunay triangulation, the peer of the terrain's (in the benchmark only).
find_package(CGAL QUIET)
if(CGAL_FOUND)
  target_link_libraries(${BENCH_TARGET} PRIVATE CGAL::CGAL)
  target_compile_definitions(${BENCH_TARGET} PRIVATE EDFX_HAVE_CGAL)
endif()
target_compile_options(${BENCH_TARGET} PRIVATE -Wno-deprecated-declarations)
