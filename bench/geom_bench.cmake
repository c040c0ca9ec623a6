target_link_libraries(${BENCH_TARGET} PRIVATE geos_c)
target_compile_definitions(${BENCH_TARGET} PRIVATE EDFX_TEST_TOOLS="${PROJECT_SOURCE_DIR}/tests/tools")
# CGAL (Debian's libcgal-dev, header-only) for the side-by-side triangulation.
find_package(CGAL QUIET)
if(CGAL_FOUND)
  target_link_libraries(${BENCH_TARGET} PRIVATE CGAL::CGAL)
  target_compile_definitions(${BENCH_TARGET} PRIVATE EDFX_HAVE_CGAL)
endif()
